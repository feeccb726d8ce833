#pragma once

// The width of the window's results, as its Options ▸ Text Width chooses it.
namespace glyphcaster {

// The widest result the window and the command line make.
inline constexpr int kMaxTextWidth = 100'000;

// The default (one character per pixel for text, the format's own width for pages and ANSI
// text), one character per pixel for every format, or results N characters wide.
struct TextWidth {
    enum class Kind { Default, PerPixel, Columns };
    Kind kind = Kind::Default;
    int columns = 0;  // for Columns: 1 to kMaxTextWidth
    bool operator==(const TextWidth& other) const {
        return kind == other.kind && columns == other.columns;
    }
};

}  // namespace glyphcaster
