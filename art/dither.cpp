// Dithering a field of tones into whole levels.
#include "art/dither.h"

#include <algorithm>
#include <cmath>

namespace glyphcaster {

namespace {
int Nearest(float value, int highest) {
    return std::clamp(int(std::lround(value)), 0, highest);
}

std::vector<std::uint8_t> Diffused(const std::vector<float>& values, int width, int height,
                                   int highest) {
    std::vector<std::uint8_t> levels(values.size());
    // The errors carried into this row and the next.
    std::vector<float> here(std::size_t(width), 0.0f), next(std::size_t(width), 0.0f);
    for (int y = 0; y < height; ++y) {
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            const std::size_t at = std::size_t(y) * width + x;
            const float wanted = values[at] + here[std::size_t(x)];
            const int level = Nearest(wanted, highest);
            levels[at] = std::uint8_t(level);
            // What the level could not give; beyond the ends no level can take more.
            const float error = std::clamp(wanted, -0.5f, highest + 0.5f) - float(level);
            const int ahead = x + step, behind = x - step;
            const bool hasAhead = ahead >= 0 && ahead < width;
            const bool hasBehind = behind >= 0 && behind < width;
            const DiffusionShares shares = SharesOfError(hasAhead, hasBehind, y + 1 < height);
            if (hasAhead) here[std::size_t(ahead)] += error * shares.ahead;
            if (hasBehind) next[std::size_t(behind)] += error * shares.behindBelow;
            next[std::size_t(x)] += error * shares.below;
            if (hasAhead) next[std::size_t(ahead)] += error * shares.aheadBelow;
        }
        std::swap(here, next);
        std::fill(next.begin(), next.end(), 0.0f);
    }
    return levels;
}
}  // namespace

DiffusionShares SharesOfError(bool hasAhead, bool hasBehind, bool hasBelow) {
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
    for (int bit = 2; bit >= 0; --bit) {
        const int xb = (x >> (2 - bit)) & 1, yb = (y >> (2 - bit)) & 1;
        index |= ((xb ^ yb) << (2 * bit + 1)) | (yb << (2 * bit));
    }
    return (index + 0.5f) / 64.0f;
}

std::vector<std::uint8_t> DitheredLevels(const std::vector<float>& values, int width, int height,
                                         int highest, Dither dither) {
    switch (dither) {
        case Dither::Diffusion:
            return Diffused(values, width, height, highest);
        case Dither::Ordered: {
            std::vector<std::uint8_t> levels(values.size());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::size_t at = std::size_t(y) * width + x;
                    const float value = std::clamp(values[at], 0.0f, float(highest));
                    levels[at] = std::uint8_t(
                        std::min(highest, int(std::floor(value + OrderedThreshold(x, y)))));
                }
            return levels;
        }
        case Dither::Auto:
        case Dither::None:
            break;
    }
    std::vector<std::uint8_t> levels(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        levels[i] = std::uint8_t(Nearest(values[i], highest));
    return levels;
}

}  // namespace glyphcaster
