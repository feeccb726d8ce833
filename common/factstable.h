#pragma once

// The lookup every table of a choice's facts shares: the row of a value.
#include <array>
#include <cstddef>

namespace glyphcaster {

// The row whose key field holds value; the first row for a value no row holds.
template <typename Row, std::size_t N, typename Key>
constexpr const Row& RowOf(const std::array<Row, N>& table, Key Row::*key, Key value) {
    for (const Row& row : table)
        if (row.*key == value) return row;
    return table.front();
}

}  // namespace glyphcaster
