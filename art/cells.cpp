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

InkTable InkTable::Fitted(const QImage& rgb, bool lightInk, ToneFit fit) {
    InkTable table = Plain(lightInk);
    const Levels levels = lightInk ? fit.onDark : fit.onPaper;
    if (levels.paperShare <= 0 && levels.fullShare <= 0) return table;
    std::array<std::size_t, kSums> counts{};
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) ++counts[std::size_t(SumOf(line[x]))];
    }
    // The sums in the order of their ink, least ink first.
    auto inkOrder = [lightInk](int rank) { return lightInk ? rank : kSums - 1 - rank; };
    const double pixels = double(rgb.width()) * rgb.height();
    const auto paperCut = std::size_t(pixels * levels.paperShare);
    const auto fullCut = std::size_t(pixels * levels.fullShare);
    int low = 0, high = kSums - 1;
    for (std::size_t seen = 0;
         low < kSums - 1 && (seen += counts[std::size_t(inkOrder(low))]) <= paperCut;)
        ++low;
    for (std::size_t seen = 0;
         high > 0 && (seen += counts[std::size_t(inkOrder(high))]) <= fullCut;)
        --high;
    const float from = table[inkOrder(low)], to = table[inkOrder(high)];
    if (to - from < 0.05f) return table;
    for (float& ink : table.ink_) ink = std::clamp((ink - from) / (to - from), 0.0f, 1.0f);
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
