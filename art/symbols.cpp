// The ways of drawing art, one row of facts each.
#include "art/symbols.h"

#include <array>
#include <cmath>

#include "art/mosaic.h"
#include "art/renderer.h"
#include "art/shapes.h"

namespace glyphcaster {

namespace {
// Without dithering: a viewer wants flat areas flat. The tones are fitted so that the subject
// stands out from its ground (chosen by eye in blinded comparisons, docs/PERFORMANCE.md): on
// paper a quarter or a fifth of the picture stays paper where characters and dots would only add
// texture, on a dark ground less, and braille's dots light at least two fifths of a dark photo
// there; blocks, which can fill a cell, keep nearly the whole range.
const std::array<SymbolsFacts, 4> kSymbols = {{
    {Symbols::Ramp, "ramp", "&Ramp (one tone per character)", Dither::None, {}, DrawRamp},
    {Symbols::Shapes,
     "shapes",
     "&Shapes (characters by their shape)",
     Dither::None,
     {{0.30f, 0}, {0.15f, 0.005f}},
     DrawShapes},
    {Symbols::Blocks,
     "blocks",
     "&Blocks (2 x 2 per character)",
     Dither::None,
     {{0.02f, 0}, {0, 0.10f}},
     DrawBlocks},
    {Symbols::Braille,
     "braille",
     "B&raille (2 x 4 dots per character)",
     Dither::None,
     {{0.20f, 0}, {0.05f, 0.005f, 0.40f}},
     DrawBraille},
}};

const std::array<DitherFacts, 4> kDithers = {{
    {Dither::Auto, "auto", "&Automatic (as the symbols suit)"},
    {Dither::None, "none", "&None"},
    {Dither::Ordered, "ordered", "&Ordered Pattern"},
    {Dither::Diffusion, "diffusion", "&Error Diffusion"},
}};

const std::array<ShapeSetFacts, 2> kShapeSets = {{
    {ShapeSet::Ascii, "ascii"},
    {ShapeSet::Ramp, "ramp"},
}};

template <typename Row, std::size_t N, typename Value>
const Row& RowOf(const std::array<Row, N>& table, Value Row::*key, Value value) {
    for (const Row& row : table)
        if (row.*key == value) return row;
    return table.front();
}

template <typename Row, std::size_t N, typename Value>
QList<Value> KeysOf(const std::array<Row, N>& table, Value Row::*key) {
    QList<Value> values;
    for (const Row& row : table) values << row.*key;
    return values;
}

template <typename Row, std::size_t N, typename Value>
std::optional<Value> KeyNamed(const std::array<Row, N>& table, Value Row::*key, QStringView word) {
    for (const Row& row : table)
        if (word == QLatin1String(row.word)) return row.*key;
    return std::nullopt;
}
}  // namespace

const SymbolsFacts& FactsOf(Symbols symbols) {
    return RowOf(kSymbols, &SymbolsFacts::symbols, symbols);
}
QList<Symbols> AllSymbols() {
    return KeysOf(kSymbols, &SymbolsFacts::symbols);
}
std::optional<Symbols> SymbolsNamed(QStringView word) {
    return KeyNamed(kSymbols, &SymbolsFacts::symbols, word);
}

CellGrid CellGridOf(Symbols symbols, double cellRatio, bool toAWidth) {
    // A cell as a monospace font of 8 pixels' advance draws it.
    const int glyphHeight = qBound(4, int(std::lround(8 * cellRatio)), 80);
    switch (symbols) {
        case Symbols::Ramp:
            return {1, 1, true, 1};
        case Symbols::Shapes:
            // In parts of 2 x 2 of the glyph's pixels at one character per pixel, its every
            // pixel for a width.
            if (toAWidth) return {8, glyphHeight, false, 4};
            return {4, qBound(2, int(std::lround(4 * cellRatio)), 40), false, 4};
        case Symbols::Blocks:
            // Cells of 4 x 8 pixels hold every block element but the narrowest eighths, which
            // take half a pixel.
            if (toAWidth) return {4, qBound(2, int(std::lround(4 * cellRatio)), 40), false, 2};
            return {2, 2, false, 2};
        case Symbols::Braille:
            if (toAWidth) return {8, glyphHeight, false, 2};
            return {2, 4, false, 2};
    }
    return {};
}

CellGrid GridOf(const DrawingStyle& style) {
    return style.grid.value_or(CellGridOf(style.symbols, style.cellRatio));
}

const DitherFacts& FactsOf(Dither dither) {
    return RowOf(kDithers, &DitherFacts::dither, dither);
}
QList<Dither> AllDithers() {
    return KeysOf(kDithers, &DitherFacts::dither);
}
std::optional<Dither> DitherNamed(QStringView word) {
    return KeyNamed(kDithers, &DitherFacts::dither, word);
}
Dither DitherFor(Symbols symbols, Dither chosen) {
    return chosen == Dither::Auto ? FactsOf(symbols).ownDither : chosen;
}
bool TakesDithering(const DrawingStyle& style) {
    return !style.twoColours;
}

const ShapeSetFacts& FactsOf(ShapeSet set) {
    return RowOf(kShapeSets, &ShapeSetFacts::set, set);
}
QList<ShapeSet> AllShapeSets() {
    return KeysOf(kShapeSets, &ShapeSetFacts::set);
}
std::optional<ShapeSet> ShapeSetNamed(QStringView word) {
    return KeyNamed(kShapeSets, &ShapeSetFacts::set, word);
}

}  // namespace glyphcaster
