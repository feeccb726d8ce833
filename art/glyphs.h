#pragma once

// Characters as the monospace font draws them in a character cell of a given size: the ink's
// coverage of each of the cell's pixels; block elements and braille as terminals draw them, from
// their geometry rather than a font. Shapes are chosen by these bitmaps, and the quality bench
// draws art with them, so both see what a viewer sees.
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glyphcaster {

struct GlyphBitmap {
    char32_t character = 0;
    std::vector<float> coverage;  // row by row, 0 (paper) to 1 (ink)
};

// The characters of a set drawn once in cells of one size. Characters the font has no glyph for
// are left out.
class GlyphSet {
public:
    // The set for these characters in cells of this size, drawn on first use and kept for the
    // next (a run asks once per picture). Throws Failure when the font cannot be read.
    static std::shared_ptr<const GlyphSet> For(QSize cell, const std::u32string& characters);

    QSize cell() const { return cell_; }
    const std::vector<GlyphBitmap>& glyphs() const { return glyphs_; }

private:
    GlyphSet(QSize cell, const std::u32string& characters);
    QSize cell_;
    std::vector<GlyphBitmap> glyphs_;
};

// Space to tilde.
std::u32string PrintableAscii();

// A character a terminal draws itself rather than from its font (block elements, braille),
// drawn in a cell of this size as such a terminal draws it: its coverage row by row, 0 to 1.
// None for a character drawn from the font.
std::optional<std::vector<float>> DrawnByTheTerminal(char32_t character, QSize cell);

// Art's rows (UTF-8, lines ending in "\n" or "\r\n") drawn as a viewer sees them: each character
// in a cell of this size in the monospace font, grey levels, dark ink on white (or light ink on
// black). Characters the font lacks are left blank. Throws Failure when the font cannot be read.
QImage DrawnAsSeen(const QByteArray& rows, QSize cell, bool lightOnDark = false);

// A character cell as a terminal shows it: the character in its ink's colour on its paper's.
struct SeenCell {
    char32_t character = U' ';
    QRgb ink = qRgb(0, 0, 0);
    QRgb paper = qRgb(255, 255, 255);
};

// Rows of cells drawn as a terminal draws them (RGB32): each pixel of a cell is its ink and its
// paper mixed by the character's coverage there; what lies right of a shorter row's end is
// the blank colour. Throws Failure when the font cannot be read.
QImage DrawnAsSeen(const std::vector<std::vector<SeenCell>>& rows, QSize cell, QRgb blank);

}  // namespace glyphcaster
