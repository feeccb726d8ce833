// What the ways of drawing from several pixels per cell share.
#include "art/cells.h"

#include <algorithm>
#include <cmath>

namespace glyphcaster::cells {

QImage Rgb(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(QImage::Format_RGB32);
}

InkTable InkTable::Plain(bool lightInk) {
    InkTable table;
    for (int sum = 0; sum < kSums; ++sum) {
        const float light = Brightness(sum);
        table.ink_[std::size_t(sum)] = lightInk ? light : 1.0f - light;
    }
    return table;
}

namespace {
// A picture's pixels counted by their channel sum, and the sums in the order of their ink.
class InkHistogram {
public:
    // A large picture's tones are counted on every other pixel of every other row: its shares
    // are the same to well within a tone.
    InkHistogram(const QImage& rgb, bool lightInk) : lightInk_(lightInk) {
        const int step = qint64(rgb.width()) * rgb.height() > kSampledFrom ? 2 : 1;
        for (int y = 0; y < rgb.height(); y += step) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); x += step) {
                ++counts_[std::size_t(SumOf(line[x]))];
                ++pixels_;
            }
        }
    }
    // The sum of rank r, least ink first.
    int SumOfRank(int rank) const { return lightInk_ ? rank : kChannelSums - 1 - rank; }
    // The rank of the first sum past the share of the pixels of least ink (counted from the
    // least ink), or of most ink.
    int RankPastLeast(double share) const { return RankPast(share, 0, 1); }
    int RankPastMost(double share) const { return RankPast(share, kChannelSums - 1, -1); }

private:
    int RankPast(double share, int rank, int step) const {
        const auto cut = std::size_t(pixels_ * share);
        for (std::size_t seen = 0; rank + step >= 0 && rank + step < kChannelSums &&
                                   (seen += counts_[std::size_t(SumOfRank(rank))]) <= cut;)
            rank += step;
        return rank;
    }
    static constexpr qint64 kSampledFrom = 256 * 256;
    bool lightInk_;
    std::array<std::size_t, kChannelSums> counts_{};
    double pixels_ = 0;
};
}  // namespace

InkTable InkTable::Fitted(const QImage& rgb, bool lightInk, ToneFit fit) {
    InkTable table = Plain(lightInk);
    const Levels levels = lightInk ? fit.onDark : fit.onPaper;
    if (levels.paperShare <= 0 && levels.fullShare <= 0 && levels.inkedShare <= 0) return table;
    const InkHistogram histogram(rgb, lightInk);
    const float from = table[histogram.SumOfRank(histogram.RankPastLeast(levels.paperShare))];
    const float to = table[histogram.SumOfRank(histogram.RankPastMost(levels.fullShare))];
    if (to - from < 0.05f) return table;
    // Half ink at least where the inked share of the pixels begins, no lower than a quarter of
    // the range: a dark photo still gets its share of ink, a drawing on white no more than it has.
    float middle = 0.5f;
    if (levels.inkedShare > 0) {
        const float at =
            table[histogram.SumOfRank(histogram.RankPastLeast(1.0 - levels.inkedShare))];
        middle = std::clamp((at - from) / (to - from), 0.25f, 0.5f);
    }
    for (float& ink : table.ink_) {
        const float stretched = std::clamp((ink - from) / (to - from), 0.0f, 1.0f);
        ink = stretched <= middle ? 0.5f * stretched / middle
                                  : 0.5f + 0.5f * (stretched - middle) / (1.0f - middle);
    }
    return table;
}

QRgb ColourSum::Mean() const {
    if (empty()) return qRgb(255, 255, 255);
    return qRgb(int(std::lround(red_ / weight_)), int(std::lround(green_ / weight_)),
                int(std::lround(blue_ / weight_)));
}

void Rows::Add(char32_t character) {
    if (character < 0x80) {
        text_ += char(character);
        return;
    }
    char bytes[4];
    int size = 0;
    if (character < 0x800) {
        bytes[size++] = char(0xC0 | (character >> 6));
    } else if (character < 0x10000) {
        bytes[size++] = char(0xE0 | (character >> 12));
        bytes[size++] = char(0x80 | ((character >> 6) & 0x3F));
    } else {
        bytes[size++] = char(0xF0 | (character >> 18));
        bytes[size++] = char(0x80 | ((character >> 12) & 0x3F));
        bytes[size++] = char(0x80 | ((character >> 6) & 0x3F));
    }
    bytes[size++] = char(0x80 | (character & 0x3F));
    text_.append(bytes, size);
}

bool Cancelled(const RenderHooks& hooks) {
    return hooks.cancel && hooks.cancel->load(std::memory_order_relaxed);
}

void RowDone(const RenderHooks& hooks, int done, int total) {
    if (hooks.rowDone) hooks.rowDone(done, total);
}

}  // namespace glyphcaster::cells
