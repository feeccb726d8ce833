#pragma once

#include <array>
#include <cmath>

// The floors' one lookup table: the default ramp's character for each R + G + B, by the same
// rule as the program's (so their text is byte for byte its own).
inline std::array<char, 766> FloorTable() {
    const char ramp[] = "   ...:+H#W@";
    const int length = 12;
    std::array<char, 766> table{};
    for (int sum = 0; sum <= 765; ++sum)
        table[std::size_t(sum)] =
            ramp[length - static_cast<int>(std::floor(double(float(sum) / 765.0f) * (length - 1))) -
                 1];
    return table;
}
