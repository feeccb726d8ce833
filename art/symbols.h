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

#include "art/drawingstyle.h"

namespace glyphcaster {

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
// Symbols, and its drawing in drawing.cpp); the glyphs, the preview, the menus, the help and the
// completion take it from here.
struct SymbolsFacts {
    Symbols symbols;
    const char* word;         // stored and on the command line
    const char* menuCaption;  // the window's Options > Symbols item
    const char* help;         // what --help says of it, after its word
    Dither ownDither;         // what Auto means for it
    ToneFit fit;              // in one colour, unless the user adjusted the tones
    // At one character per pixel one part of a character per pixel across (perPixel.across
    // pixels a character), and scaled to a width, each cell matched pixel for pixel with the
    // characters as a font of 8 pixels' advance draws them.
    GridRule perPixel;
    GridRule forWidth;
    Patterns patterns = {};
    // More characters a cell drawn finer may be split in two colours by (the eighths of blocks).
    const char32_t* splitExtras = U"";
    // Monospace fonts lack the way's pattern characters: a browser takes them from another font,
    // whose characters are wider, so a page sets each in a box of one character's width.
    bool boxedOnPages = false;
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
// Whether a page sets this character in a box of one character's width: a pattern of a way
// whose row says so (boxedOnPages), in whichever art it appears.
bool BoxedOnPages(char32_t character);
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
