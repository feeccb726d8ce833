// What the ways of drawing from several pixels per cell share.
#include "art/cells.h"

#include <algorithm>
#include <cmath>

namespace glyphcaster::cells {

// Pictures already in RGB32 or ARGB32 come back as they are; other pictures are converted, so
// pixels can be read as QRgb.
QImage Rgb(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(QImage::Format_RGB32);
}

QRgb ColourSum::Mean() const {
    // A sum with no weight gives white.
    if (empty()) return qRgb(255, 255, 255);
    return qRgb(int(std::lround(red_ / weight_)), int(std::lround(green_ / weight_)),
                int(std::lround(blue_ / weight_)));
}

void Rows::Add(char32_t character) {
    if (character < 0x80) {
        text_ += char(character);
        return;
    }
    // Encodes the code point as UTF-8. For example, U+00E9 becomes 0xC0|(0xE9>>6) = 0xC3, then
    // 0x80|(0xE9&0x3F) = 0xA9.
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
    // No cancel flag means the drawing is never cancelled. The relaxed load reads only the flag
    // itself.
    return hooks.cancel && hooks.cancel->load(std::memory_order_relaxed);
}

void RowDone(const RenderHooks& hooks, int done, int total) {
    if (hooks.rowDone) hooks.rowDone(done, total);
}

}  // namespace glyphcaster::cells
