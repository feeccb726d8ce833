#pragma once

// The size choice of a run: the picture as it is, halved or quartered, and the percentage of
// each side that each keeps. A plain value: nothing else comes with it.
namespace glyphcaster {

enum class Reduction { None, Half, Quarter };

constexpr int PercentOf(Reduction reduction) {
    switch (reduction) {
        case Reduction::Half:
            return 50;
        case Reduction::Quarter:
            return 25;
        case Reduction::None:
            break;
    }
    return 100;
}

}  // namespace glyphcaster
