#pragma once

// The ways of drawing art, each a row of facts: the symbols a cell is drawn with, the set shapes
// are chosen from, and how tones between the symbols' own are spread (dithering).
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <string>

#include "art/rampcharacters.h"
#include "art/tones.h"

namespace glyphcaster {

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

struct ColouredText;
struct RenderHooks;
// Draws a picture of the style's grid as art; empty when cancelled. Throws Failure.
using DrawArtFunction = std::optional<ColouredText> (*)(const QImage& picture,
                                                        const DrawingStyle& style,
                                                        const RenderHooks& hooks);

// How a terminal draws an inked part of a pattern's cell: the part's whole box, or a round dot
// in the middle of its place (braille's).
enum class PartShape { Box, Dot };

// The characters of a way that draws every pattern of inked parts of a grid (blocks, braille):
// pattern p inks part k, counted row by row, where bit k of p is set, and is drawn as
// character(p). Terminals draw these characters themselves, and so do the art's glyphs
// (glyphs.h) and the preview, from these facts.
struct Patterns {
    int across = 0;  // 0: the way draws no patterns
    int down = 0;
    PartShape shape = PartShape::Box;
    char32_t (*character)(int pattern) = nullptr;

    int parts() const { return across * down; }
    // Every pattern's character, pattern 0 first.
    std::u32string Characters() const;
};

// The pixels a way reads one cell from: across, and down (0: the cell's height over its width
// times across, a cell as a monospace font draws it, from half to ten times across), and
// whether the first row and column of a picture are left out (the ramp's original rule).
struct GridRule {
    int across = 1;
    int down = 1;
    bool skipsFirstRowAndColumn = false;
};

// Each way of drawing is one row of these facts: a way added is its row (and its value in
// Symbols); the drawing, the glyphs, the preview, the menus, the help and the completion take it
// from here.
struct SymbolsFacts {
    Symbols symbols;
    const char* word;         // stored and on the command line
    const char* menuCaption;  // the window's Options > Symbols item
    const char* help;         // what --help says of it, after its word
    Dither ownDither;         // what Auto means for it
    ToneFit fit;              // in one colour, unless the user adjusted the tones
    DrawArtFunction draw;
    // At one character per pixel one part of a character per pixel across (perPixel.across
    // pixels a character), and scaled to a width, each cell matched pixel for pixel with the
    // characters as a font of 8 pixels' advance draws them.
    GridRule perPixel;
    GridRule forWidth;
    Patterns patterns = {};
    // More characters a cell drawn finer may be split in two colours by (the eighths of blocks).
    const char32_t* splitExtras = U"";
};
const SymbolsFacts& FactsOf(Symbols symbols);
QList<Symbols> AllSymbols();
std::optional<Symbols> SymbolsNamed(QStringView word);
// The grid a cell of this height-over-width ratio is drawn from (the way's GridRule): at one
// character per pixel, or finer where the picture is scaled to a width (toAWidth).
CellGrid CellGridOf(Symbols symbols, double cellRatio, bool toAWidth = false);
// The grid a drawing of this style is drawn from.
CellGrid GridOf(const DrawingStyle& style);
// The ways that draw one of their parts per pixel across at one character per pixel, taking
// more than one pixel a character.
QList<Symbols> WaysInParts();
// What those ways do there, in words: "shapes, blocks and braille <verb> one of their parts per
// pixel across instead: 4, 2 and 2 pixels per character".
QString PartsPerPixelInProse(const QString& verb = QStringLiteral("take"));

// The pattern a character stands for, in the way that draws it; none for a character of no
// way's patterns (ASCII never is one).
struct PatternCharacter {
    const Patterns* patterns = nullptr;
    int pattern = 0;
};
std::optional<PatternCharacter> PatternOf(char32_t character);
// Whether art of these symbols holds characters beyond ASCII: a way's own patterns, or the
// ramp's characters where it draws with them.
bool DrawsBeyondAscii(Symbols symbols, ShapeSet set, const QString& ramp);

struct DitherFacts {
    Dither dither;
    const char* word;
    const char* menuCaption;
    const char* help;  // what --help says of it, after its word; empty: nothing
};
const DitherFacts& FactsOf(Dither dither);
QList<Dither> AllDithers();
std::optional<Dither> DitherNamed(QStringView word);
// The dithering a drawing uses: Auto resolved to the symbols' own.
Dither DitherFor(Symbols symbols, Dither chosen);
// Whether the dithering chosen changes the art at all: art of two colours per cell takes the
// split of each cell and its two colours that fit best, and is never dithered.
bool TakesDithering(const DrawingStyle& style);

struct ShapeSetFacts {
    ShapeSet set;
    const char* word;
    const char* help;  // what --help says of it, after its word
    bool fromTheRamp;  // the ramp's characters, or the set's own
};
const ShapeSetFacts& FactsOf(ShapeSet set);
QList<ShapeSet> AllShapeSets();
std::optional<ShapeSet> ShapeSetNamed(QStringView word);

}  // namespace glyphcaster
