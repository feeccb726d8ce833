// The ways of drawing art, one row of facts each.
#include "art/symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "common/choicewords.h"
#include "common/factstable.h"

namespace glyphcaster {

namespace {
// Blocks: quadrants by their inked parts (bit 0 the upper left, 1 the upper right, 2 the lower
// left, 3 the lower right).
constexpr std::array<char32_t, 16> kQuadrants = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};
char32_t QuadrantOf(int pattern) {
    return kQuadrants[std::size_t(pattern & 15)];
}

// Braille: the bit of the dot at each part (x, y) of its 2 x 4 dots, as braille numbers them:
// 1-3 and 7 down the left, 4-6 and 8 down the right, bit n - 1 for dot n.
constexpr int kBrailleBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
char32_t BrailleOf(int pattern) {
    int bits = 0;
    for (int part = 0; part < 8; ++part)
        if (pattern & (1 << part)) bits |= 1 << kBrailleBit[part / 2][part % 2];
    return char32_t(0x2800 + bits);
}

// Without dithering: a viewer wants flat areas flat. The tones are fitted so that the subject
// stands out from its ground (chosen by eye in blinded comparisons, docs/PERFORMANCE.md): on
// paper a quarter or a fifth of the picture stays paper where characters and dots would only add
// texture, on a dark ground less, and braille's dots light at least two fifths of a dark photo
// there; blocks, which can fill a cell, keep nearly the whole range. A cell scaled to a width is
// read at a font's 8 pixels across (blocks at 4: their cells hold every block element but the
// narrowest eighths, which take half a pixel, and are read at a quarter of the pixels).
const std::array<SymbolsFacts, 4> kSymbols = {{
    {.symbols = Symbols::Ramp,
     .word = "ramp",
     .menuCaption = "&Ramp (one tone per character)",
     .help = "its pixel's tone, as the window draws",
     .ownDither = Dither::None,
     .fit = {},
     .perPixel = {1, 1, true},
     .forWidth = {1, 1, false}},
    {.symbols = Symbols::Shapes,
     .word = "shapes",
     .menuCaption = "&Shapes (characters by their shape)",
     .help = "the character whose pixels, as DejaVu Sans Mono draws it, best match the part of "
             "the picture it covers",
     .ownDither = Dither::None,
     .fit = {{0.30f, 0}, {0.15f, 0.005f}},
     .perPixel = {4, 0},
     .forWidth = {8, 0}},
    {.symbols = Symbols::Blocks,
     .word = "blocks",
     .menuCaption = "&Blocks (2 x 2 per character)",
     .help = "quadrant, half and eighth blocks",
     .ownDither = Dither::None,
     .fit = {{0.02f, 0}, {0, 0.10f}},
     .perPixel = {2, 2},
     .forWidth = {4, 0},
     .patterns = {2, 2, PartShape::Box, QuadrantOf},
     .splitExtras = U"\u2581\u2582\u2583\u2584\u2585\u2586\u2587\u2588\u2589\u258A\u258B"
                    U"\u258C\u258D\u258E\u258F\u2594\u2595"},
    {.symbols = Symbols::Braille,
     .word = "braille",
     .menuCaption = "Br&aille (2 x 4 dots per character)",
     .help = "2 x 4 dots per character",
     .ownDither = Dither::None,
     .fit = {{0.20f, 0}, {0.05f, 0.005f, 0.40f}},
     .perPixel = {2, 4},
     .forWidth = {8, 0},
     .patterns = {2, 4, PartShape::Dot, BrailleOf},
     .boxedOnPages = true},
}};

const std::array<DitherFacts, 4> kDithers = {{
    {Dither::Auto, "auto", "&Automatic (as the symbols suit)", "none, so flat areas stay flat"},
    {Dither::None, "none", "&None", ""},
    {Dither::Ordered, "ordered", "&Ordered Pattern", "a fixed pattern"},
    {Dither::Diffusion, "diffusion", "&Error Diffusion", "each error carried to the neighbours"},
}};

const std::array<ShapeSetFacts, 2> kShapeSets = {{
    {ShapeSet::Ascii, "ascii", "space to tilde", false},
    {ShapeSet::Ramp, "ramp", "the ramp's own", true},
}};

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
    const SymbolsFacts& way = FactsOf(symbols);
    const GridRule& rule = toAWidth ? way.forWidth : way.perPixel;
    const int down =
        rule.down > 0
            ? rule.down
            : qBound(rule.across / 2, int(std::lround(rule.across * cellRatio)), rule.across * 10);
    return {rule.across, down, rule.skipsFirstRowAndColumn, way.perPixel.across};
}

CellGrid GridOf(const DrawingStyle& style) {
    return style.grid.value_or(CellGridOf(style.symbols, style.cellRatio));
}

QList<Symbols> WaysInParts() {
    QList<Symbols> ways;
    for (const SymbolsFacts& way : kSymbols)
        if (way.perPixel.across > 1) ways << way.symbols;
    return ways;
}

QString PartsPerPixelInProse(const QString& verb) {
    QStringList pixels;
    for (const Symbols way : WaysInParts()) pixels << QString::number(FactsOf(way).perPixel.across);
    return QStringLiteral(
               "%1 %2 one of their parts per pixel across instead: %3 pixels per "
               "character")
        .arg(InProse(WordsOf(WaysInParts()), QStringLiteral("and")), verb,
             InProse(pixels, QStringLiteral("and")));
}

std::u32string Patterns::Characters() const {
    std::u32string characters;
    for (int pattern = 0; pattern < (1 << parts()); ++pattern) characters += character(pattern);
    return characters;
}

std::optional<PatternCharacter> PatternOf(char32_t character) {
    static const std::unordered_map<char32_t, PatternCharacter> patterns = [] {
        std::unordered_map<char32_t, PatternCharacter> all;
        for (const SymbolsFacts& way : kSymbols)
            for (int pattern = 0; way.patterns.across > 0 && pattern < (1 << way.patterns.parts());
                 ++pattern)
                if (const char32_t c = way.patterns.character(pattern); c >= 0x80)
                    all.emplace(c, PatternCharacter{&way.patterns, pattern});
        return all;
    }();
    const auto found = patterns.find(character);
    if (found == patterns.end()) return std::nullopt;
    return found->second;
}

bool BoxedOnPages(char32_t character) {
    static const std::unordered_set<char32_t> boxed = [] {
        std::unordered_set<char32_t> all;
        for (const SymbolsFacts& way : kSymbols)
            if (way.boxedOnPages)
                for (const char32_t c : way.patterns.Characters())
                    if (c >= 0x80) all.insert(c);
        return all;
    }();
    return boxed.contains(character);
}

bool DrawsBeyondAscii(Symbols symbols, ShapeSet set, const QString& ramp) {
    const Patterns& patterns = FactsOf(symbols).patterns;
    if (patterns.across > 0) {
        const std::u32string characters = patterns.Characters();
        return std::any_of(characters.begin(), characters.end(),
                           [](char32_t c) { return c >= 0x80; });
    }
    if (symbols == Symbols::Shapes && !FactsOf(set).fromTheRamp) return false;
    return std::any_of(ramp.cbegin(), ramp.cend(), [](QChar c) { return c.unicode() >= 0x80; });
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
