#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/factstable.h"

// The size choice of a run: the picture as it is, halved or quartered, and every fact of each in
// one row. A plain value: nothing else comes with it.
namespace glyphcaster {

enum class Reduction { None, Half, Quarter };

struct ReductionFacts {
    Reduction reduction;
    int sizeChoice;    // stored under "Option", as the window's buttons count them
    const char* word;  // given to --size
    int percent;       // of each side kept
};

inline constexpr std::array<ReductionFacts, 3> kReductions = {{
    {Reduction::None, 1, "full", 100},
    {Reduction::Half, 2, "half", 50},
    {Reduction::Quarter, 3, "quarter", 25},
}};

constexpr const ReductionFacts& FactsOf(Reduction reduction) {
    return RowOf(kReductions, &ReductionFacts::reduction, reduction);
}

constexpr int PercentOf(Reduction reduction) {
    return FactsOf(reduction).percent;
}

inline std::optional<Reduction> ReductionNamed(std::string_view word) {
    for (const ReductionFacts& facts : kReductions)
        if (word == facts.word) return facts.reduction;
    return std::nullopt;
}

}  // namespace glyphcaster
