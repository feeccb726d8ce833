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

std::vector<float> InkOf(const QImage& rgb, bool lightInk) {
    std::vector<float> ink(std::size_t(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const float light = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 765.0f;
            ink[std::size_t(y) * rgb.width() + x] = lightInk ? light : 1.0f - light;
        }
    }
    return ink;
}

void StretchTones(std::vector<float>& ink) {
    if (ink.empty()) return;
    constexpr int kBins = 1024;
    std::vector<std::size_t> counts(kBins, 0);
    for (const float value : ink)
        ++counts[std::size_t(std::clamp(value, 0.0f, 1.0f) * (kBins - 1))];
    const std::size_t cut = ink.size() / 100;
    std::size_t seen = 0;
    int low = 0, high = kBins - 1;
    while (low < kBins - 1 && (seen += counts[std::size_t(low)]) <= cut) ++low;
    seen = 0;
    while (high > 0 && (seen += counts[std::size_t(high)]) <= cut) --high;
    const float from = float(low) / (kBins - 1), to = float(high) / (kBins - 1);
    if (to - from < 0.05f) return;
    for (float& value : ink) value = std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

void FitToneToSymbols(std::vector<float>& ink, float darkest) {
    std::vector<float> stretched = ink;
    StretchTones(stretched);
    for (std::size_t i = 0; i < ink.size(); ++i)
        ink[i] = 0.5f * std::min(ink[i], darkest) + 0.5f * stretched[i] * darkest;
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
