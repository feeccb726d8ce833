#pragma once

#include <QString>

// The width of the window's results, as its Options ▸ Text Width chooses it.
namespace glyphcaster {

// The widest result the window and the command line make: a picture as tall as it is wide is
// drawn at this width by the ramp at the default cell ratio within the pixel limit
// (convert/limits.h). Ways that draw each character from several pixels reach the limit sooner
// (a square picture: blocks at 2500, shapes and braille at 1250), and a picture refused for its
// width is told the widest that draws it. Far wider, every photo would pass it and fail.
inline constexpr int kMaxTextWidth = 5'000;

// Why a wider width is refused, in the words of every place that refuses one.
inline QString WidthPastTheLimit(long long columns) {
    return QStringLiteral("a width of %1 characters is more than the %2 this program makes")
        .arg(columns)
        .arg(kMaxTextWidth);
}
// The window's words for a stored Text Width past it, which its runs and preview refuse.
inline QString TextWidthPastTheLimit(long long columns) {
    return QStringLiteral("The Text Width is too wide: %1.").arg(WidthPastTheLimit(columns));
}

// The default (one character per pixel for text, the format's own width for pages and ANSI
// text), one character per pixel for every format, or results N characters wide.
struct TextWidth {
    enum class Kind { Default, PerPixel, Columns };
    Kind kind = Kind::Default;
    int columns = 0;  // for Columns: 1 or more (a stored width past kMaxTextWidth is refused)
    bool operator==(const TextWidth&) const = default;
};

}  // namespace glyphcaster
