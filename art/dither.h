#pragma once

// Tones between a set of levels, made by dithering: each value of a field (0 to the highest
// level, fractions between) becomes a whole level so that areas keep their tone.
#include <cstdint>
#include <vector>

#include "art/symbols.h"

namespace glyphcaster {

// A field's values made whole levels from 0 to highest, a row at a time from the top:
// - None (and Auto): the nearest level;
// - Ordered: the level below, or the one above where the fraction passes an 8 x 8 Bayer
//   pattern's threshold at that place;
// - Diffusion: the nearest level to the value plus the error carried to it, each error carried
//   to the neighbours not yet made (Floyd and Steinberg's weights, rows taken in alternate
//   directions). Errors stay within the field: at an edge a place's error is shared among the
//   neighbours it has (only the last place's is left over), none comes round from the other
//   side.
// Values outside the levels are made the nearest end. Only two rows of errors are kept.
class RowDitherer {
public:
    RowDitherer(int width, int height, int highest, Dither dither);
    // The next row's levels for its values (width of each).
    void Next(const float* values, std::uint8_t* levels);

private:
    int width_, height_, highest_, row_ = 0;
    Dither dither_;
    std::vector<float> here_, next_;  // the errors carried into this row and the next
};

// A whole field, row by row, at once.
std::vector<std::uint8_t> DitheredLevels(const std::vector<float>& values, int width, int height,
                                         int highest, Dither dither);

// The shares of a place's error that go to the place ahead, and to the three below it (behind,
// under, ahead): Floyd and Steinberg's 7, 3, 5 and 1 sixteenths, shared among the places that
// exist at an edge so that none is lost (all zero for the last place).
struct DiffusionShares {
    float ahead = 0, behindBelow = 0, below = 0, aheadBelow = 0;
};
DiffusionShares SharesOfError(bool hasAhead, bool hasBehind, bool hasBelow);

// The Bayer pattern's threshold at a place, in (0, 1).
float OrderedThreshold(int x, int y);

}  // namespace glyphcaster
