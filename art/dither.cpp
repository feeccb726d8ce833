// Dithering a field of tones into whole levels, a row at a time.
#include "art/dither.h"

#include <algorithm>
#include <cmath>

namespace glyphcaster {

namespace {
// The value is rounded, then clamped: with highest 2, 2.6 gives 2 and -0.4 gives 0.
int Nearest(float value, int highest) {
    return std::clamp(int(std::lround(value)), 0, highest);
}
}  // namespace

DiffusionShares SharesOfError(bool hasAhead, bool hasBehind, bool hasBelow) {
    // Only shares for neighbours that exist are kept, and these are scaled to sum to 1. At a row's
    // far end with a row below, 3 and 5 remain and become 3/8 and 5/8. For the last place of the
    // last row every share stays zero.
    DiffusionShares shares{hasAhead ? 7.0f : 0.0f, hasBelow && hasBehind ? 3.0f : 0.0f,
                           hasBelow ? 5.0f : 0.0f, hasBelow && hasAhead ? 1.0f : 0.0f};
    const float total = shares.ahead + shares.behindBelow + shares.below + shares.aheadBelow;
    if (total > 0) {
        shares.ahead /= total;
        shares.behindBelow /= total;
        shares.below /= total;
        shares.aheadBelow /= total;
    }
    return shares;
}

float OrderedThreshold(int x, int y) {
    // The 8 x 8 Bayer index from the bits of x and y, interleaved.
    int index = 0;
    // Only the low three bits of x and y are used, so the pattern repeats every 8 places. Place
    // (1, 0) has index 32, for example.
    for (int bit = 2; bit >= 0; --bit) {
        const int xb = (x >> (2 - bit)) & 1, yb = (y >> (2 - bit)) & 1;
        index |= ((xb ^ yb) << (2 * bit + 1)) | (yb << (2 * bit));
    }
    // The half step keeps thresholds strictly inside (0, 1), from 0.5/64 to 63.5/64.
    return (index + 0.5f) / 64.0f;
}

RowDitherer::RowDitherer(int width, int height, int highest, Dither dither)
    : width_(width),
      height_(height),
      highest_(highest),
      dither_(dither),
      here_(dither == Dither::Diffusion ? std::size_t(width) : 0, 0.0f),
      next_(here_) {}

void RowDitherer::Next(const float* values, std::uint8_t* levels) {
    // Next must be called once per row, from the top, because this count chooses the pattern's row
    // and the direction.
    const int y = row_++;
    switch (dither_) {
        case Dither::Ordered:
            for (int x = 0; x < width_; ++x) {
                const float value = std::clamp(values[x], 0.0f, float(highest_));
                // For value 1.3, places whose threshold is above 0.7 rise to 2 and the rest stay
                // at 1. The min keeps a value equal to highest from rising past it.
                levels[x] = std::uint8_t(
                    std::min(highest_, int(std::floor(value + OrderedThreshold(x, y)))));
            }
            return;
        case Dither::Diffusion: {
            // Even rows run left to right and odd rows right to left, so ahead and behind swap
            // sides with step.
            const bool forward = y % 2 == 0;
            const int step = forward ? 1 : -1;
            for (int i = 0; i < width_; ++i) {
                const int x = forward ? i : width_ - 1 - i;
                const float wanted = values[x] + here_[std::size_t(x)];
                const int level = Nearest(wanted, highest_);
                levels[x] = std::uint8_t(level);
                // What the level could not give; beyond the ends no level can take more.
                const float error = std::clamp(wanted, -0.5f, highest_ + 0.5f) - float(level);
                const int ahead = x + step, behind = x - step;
                const bool hasAhead = ahead >= 0 && ahead < width_;
                const bool hasBehind = behind >= 0 && behind < width_;
                // On the last row there is no row below, so only the place ahead takes error.
                const DiffusionShares shares = SharesOfError(hasAhead, hasBehind, y + 1 < height_);
                if (hasAhead) here_[std::size_t(ahead)] += error * shares.ahead;
                if (hasBehind) next_[std::size_t(behind)] += error * shares.behindBelow;
                next_[std::size_t(x)] += error * shares.below;
                if (hasAhead) next_[std::size_t(ahead)] += error * shares.aheadBelow;
            }
            // The next row's errors become current, and the other row is zeroed for the row after
            // it.
            std::swap(here_, next_);
            std::fill(next_.begin(), next_.end(), 0.0f);
            return;
        }
        case Dither::Auto:
        case Dither::None:
            break;
    }
    // None and Auto both take the nearest level.
    for (int x = 0; x < width_; ++x) levels[x] = std::uint8_t(Nearest(values[x], highest_));
}

std::vector<std::uint8_t> DitheredLevels(const std::vector<float>& values, int width, int height,
                                         int highest, Dither dither) {
    // values must hold width × height entries, one row after another.
    std::vector<std::uint8_t> levels(values.size());
    RowDitherer rows(width, height, highest, dither);
    for (int y = 0; y < height; ++y)
        rows.Next(&values[std::size_t(y) * width], &levels[std::size_t(y) * width]);
    return levels;
}

}  // namespace glyphcaster
