#pragma once

// The words of drawing art, without the toolkit: what a cell is drawn with, the set shapes come
// from, the dithering, how a ramp's characters are counted, how a way fits tones to its ink, and
// the style that holds them. The ways' rows of facts (symbols.h) and the drawing itself build on
// these.
#include <optional>

namespace glyphcaster {

// How the characters of a ramp are counted and laid out in cells:
// - CodePoints: each Unicode code point is a character and takes a cell of its own (the design's
//   rule, kept for art of one character per pixel: its results stay as they always were);
// - AsSeen: each character is what a reader sees as one (a base with its marks, a grapheme
//   cluster), and a cell is as many terminal columns as the ramp's widest character (2 for East
//   Asian wide ones), a narrower character followed by spaces, so a width counts columns.
enum class RampLayout { CodePoints, AsSeen };

// What a character cell is drawn with:
// - Ramp: the ramp's character for the brightness of one pixel per cell (the original rule);
// - Shapes: the character of a set whose drawn shape and tone best match the cell's pixels;
// - Blocks: half and quadrant blocks, 2 x 2 parts per cell (two colours per cell in colour);
// - Braille: braille patterns, 2 x 4 dots per cell.
enum class Symbols { Ramp, Shapes, Blocks, Braille };
// The characters shapes are chosen from: printable ASCII, or the ramp's own.
enum class ShapeSet { Ascii, Ramp };
// How tones between the symbols' own are made: each symbols' own way (Auto), none, an ordered
// pattern, or the error carried to the neighbours.
enum class Dither { Auto, None, Ordered, Diffusion };

// How many picture pixels one cell is drawn from, across and down, and whether the first row
// and column of pixels are left out (the ramp's original rule, one pixel per cell). A picture
// scaled to a width may be drawn from more pixels per cell than the parts a character has: at one
// character per pixel a character takes partsAcross pixels across.
struct CellGrid {
    int across = 1;
    int down = 1;
    bool skipsFirstRowAndColumn = true;
    int partsAcross = 1;

    bool operator==(const CellGrid&) const = default;
};

// How art is drawn beyond the ramp, which is read as it is drawn (RenderHooks).
struct DrawingStyle {
    Symbols symbols = Symbols::Ramp;
    ShapeSet shapeSet = ShapeSet::Ascii;
    Dither dither = Dither::Auto;
    // The art is seen as light characters on a dark ground: ink stands for light.
    bool lightInk = false;
    // Each cell is shown with a colour behind its character too; blocks then take the two
    // colours that fit their parts best.
    bool twoColours = false;
    // Cells are shown on their colour (a background of the cell's mean colour), not as
    // characters of their ink's colour.
    bool cellsOnTheirColour = false;
    double cellRatio = 2.0;
    // The pixels of the picture each cell is drawn from (CellGridOf); none: the grid at one
    // character per pixel.
    std::optional<CellGrid> grid;
    // How the ramp's characters are counted (the ramp's art).
    RampLayout rampLayout = RampLayout::CodePoints;
    // Art of one colour keeps each cell's colour (for a view that shows them); a run that only
    // writes the characters leaves them white.
    bool keepsColours = true;
    // The user adjusted the picture's tones (tones.h): the art takes them as they are, and no
    // way fits them to its ink by itself.
    bool userTones = false;

    bool operator==(const DrawingStyle&) const = default;
};

// How a way of drawing in one colour brings the picture's tones to its ink: the share of the
// pixels nearest the paper's tone that stay paper, and of those farthest from it that take full
// ink; the tones between spread over the ink between. Zero shares: the tones as they are.
struct Levels {
    float paperShare = 0;
    float fullShare = 0;
    // Where set, at least this share of the pixels of most ink get at least half ink (half ink
    // held within the lower half of the range between paper and full ink, no lower than a
    // quarter of it): a dark photo on a dark ground still gets its share of ink, a drawing no
    // more than it has.
    float inkedShare = 0;
};
// The levels for dark ink on light paper, and for light ink on a dark ground (where viewers want
// more of a picture lit).
struct ToneFit {
    Levels onPaper;
    Levels onDark;
};

}  // namespace glyphcaster
