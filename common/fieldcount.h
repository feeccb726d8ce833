#pragma once

// How many fields a plain value has, worked out by the compiler: a table that must hold a row
// for each field (the run's choices, say) checks its length against it, so a field added
// without its row fails the build.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace glyphcaster {

namespace fieldcount {
// Stands for a value of any type in an initializer the compiler only weighs.
struct AnyValue {
    template <typename T>
    operator T() const;
};

template <typename T, std::size_t... I>
constexpr bool MadeFrom(std::index_sequence<I...>) {
    return requires {
        T{((void)I, AnyValue{})...};
    };
}
}  // namespace fieldcount

// The fields of an aggregate T: the most initializers of any type its braces take.
template <typename T, std::size_t Tried = 0>
constexpr std::size_t FieldCountOf() {
    static_assert(std::is_aggregate_v<T>, "only a plain value's fields can be counted");
    if constexpr (fieldcount::MadeFrom<T>(std::make_index_sequence<Tried + 1>()))
        return FieldCountOf<T, Tried + 1>();
    else
        return Tried;
}

// Whether no member pointer of a table's rows (row.field) is named twice.
template <typename Tuple>
constexpr bool EachFieldOnce(const Tuple& rows) {
    bool once = true;
    std::apply(
        [&](const auto&... row) {
            auto countOf = [&](const auto& field) {
                int times = 0;
                auto same = [&](const auto& other) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(field)>,
                                                 std::decay_t<decltype(other.field)>>)
                        times += field == other.field ? 1 : 0;
                };
                (same(row), ...);
                return times;
            };
            ((once = once && countOf(row.field) == 1), ...);
        },
        rows);
    return once;
}

}  // namespace glyphcaster
