// Block and braille art: each part of a character for one pixel.
#include "art/mosaic.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"
#include "art/symbolset.h"

namespace glyphcaster {

namespace {

constexpr std::array<char32_t, 16> kBlocks = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// The bit of braille's dot at (x, y).
constexpr int kBrailleBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};

// The braille pattern whose dots are the inked parts of a 2 x 4 cell (bit y * 2 + x).
char32_t BrailleOfParts(int parts) {
    bool dots[4][2];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) dots[y][x] = parts & (1 << (y * 2 + x));
    return BrailleFor(dots);
}

const SymbolSet& QuadrantSet() {
    static const SymbolSet set =
        SymbolSet::OfPatterns(2, 2, std::u32string(kBlocks.begin(), kBlocks.end()));
    return set;
}

// The share of its place a raised dot inks, as the glyphs are drawn in a cell of 8 x 16.
float InkOfADot() {
    const std::shared_ptr<const GlyphSet> full = GlyphSet::For(QSize(8, 16), U"\u28FF");
    if (full->glyphs().empty()) return 1.0f;
    const std::vector<float>& coverage = full->glyphs().front().coverage;
    const float share = std::accumulate(coverage.begin(), coverage.end(), 0.0f) / coverage.size();
    return std::clamp(share, 0.05f, 1.0f);
}

// Braille by its inked parts; a dot of the set inks its share of its place.
const SymbolSet& BrailleSet() {
    static const SymbolSet set = [] {
        std::u32string characters;
        for (int parts = 0; parts < 256; ++parts) characters += BrailleOfParts(parts);
        return SymbolSet::OfPatterns(2, 4, characters);
    }();
    return set;
}

// The block elements that split a cell drawn finer in two: the quadrants, the halves and the
// eighths across and down (the shades only tint a cell, which two colours do better).
std::u32string BlockElements() {
    std::u32string characters(kBlocks.begin(), kBlocks.end());
    for (char32_t c = U'\u2581'; c <= U'\u258F'; ++c) characters += c;
    characters += U"\u2594\u2595";
    return characters;
}

// Where each part of a pattern lies in a cell of pixels: the pixels it covers as drawn, each
// with the share it covers (a braille dot is a disc in its place). In a cell of one pixel a part,
// each part is its pixel.
struct PartPixel {
    int pixel;
    float weight;
};
std::vector<std::vector<PartPixel>> PartsInCell(const SymbolSet& set, const CellGrid& grid) {
    std::vector<std::vector<PartPixel>> parts(std::size_t(set.parts()));
    for (int part = 0; part < set.parts(); ++part) {
        if (grid.across == set.across() && grid.down == set.down()) {
            parts[std::size_t(part)] = {{part, 1.0f}};
            continue;
        }
        const char32_t alone = set.CharacterOf(std::size_t(1) << part);
        const std::shared_ptr<const GlyphSet> drawn =
            GlyphSet::For(QSize(grid.across, grid.down), std::u32string(1, alone));
        if (drawn->glyphs().empty()) continue;
        const std::vector<float>& coverage = drawn->glyphs().front().coverage;
        for (int pixel = 0; pixel < int(coverage.size()); ++pixel)
            if (coverage[std::size_t(pixel)] > 0)
                parts[std::size_t(part)].push_back({pixel, coverage[std::size_t(pixel)]});
    }
    return parts;
}

// Art whose parts are inked where dithering says: character(pattern of the cell's inked parts).
// A part's ink is the picture's under it as the part is drawn.
std::optional<ColouredText> DrawParts(const QImage& picture, const DrawingStyle& style,
                                      const RenderHooks& hooks, const SymbolSet& set) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid = GridOf(style);
    const std::vector<std::vector<PartPixel>> parts = PartsInCell(set, grid);
    const int across = set.across(), down = set.down();
    const int columns = rgb.width() / grid.across, rows = rgb.height() / grid.down;
    const InkTable ink = InkTable::For(rgb, style);
    const int width = columns * across;
    RowDitherer dithering(width, rows * down, 1, DitherFor(style.symbols, style.dither));
    std::vector<float> values(std::size_t(width) * down);  // a row of cells' parts
    std::vector<std::uint8_t> inked(std::size_t(width) * down);
    std::vector<QRgb> cell(std::size_t(grid.across) * grid.down);  // a cell's pixels
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    auto readCell = [&](int row, int column) {
        for (int y = 0; y < grid.down; ++y) {
            const QRgb* line =
                reinterpret_cast<const QRgb*>(rgb.constScanLine(row * grid.down + y)) +
                column * grid.across;
            std::copy(line, line + grid.across, cell.begin() + std::ptrdiff_t(y) * grid.across);
        }
    };
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            readCell(row, column);
            for (int part = 0; part < across * down; ++part) {
                float sum = 0, weights = 0;
                for (const PartPixel& at : parts[std::size_t(part)]) {
                    sum += at.weight * ink.Of(cell[std::size_t(at.pixel)]);
                    weights += at.weight;
                }
                values[std::size_t(part / across) * width + column * across + part % across] =
                    weights > 0 ? sum / weights : 0.0f;
            }
        }
        for (int y = 0; y < down; ++y)
            dithering.Next(&values[std::size_t(y) * width], &inked[std::size_t(y) * width]);
        for (int column = 0; column < columns; ++column) {
            readCell(row, column);
            int pattern = 0;
            cells::ColourSum all, inkColour;
            for (const QRgb pixel : cell) all.Add(pixel);
            for (int part = 0; part < across * down; ++part) {
                if (!inked[std::size_t(part / across) * width + column * across + part % across])
                    continue;
                pattern |= 1 << part;
                for (const PartPixel& at : parts[std::size_t(part)])
                    inkColour.Add(cell[std::size_t(at.pixel)], at.weight);
            }
            text.Add(set.CharacterOf(std::size_t(pattern)));
            colours[column] =
                style.cellsOnTheirColour || inkColour.empty() ? all.Mean() : inkColour.Mean();
        }
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

}  // namespace

char32_t BlockFor(int quadrants) {
    return kBlocks[std::size_t(quadrants & 15)];
}

char32_t BrailleFor(const bool (&dots)[4][2]) {
    int bits = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            if (dots[y][x]) bits |= 1 << kBrailleBit[y][x];
    return char32_t(0x2800 + bits);
}

std::optional<ColouredText> DrawBlocks(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks) {
    const CellGrid grid = GridOf(style);
    if (grid.across == 2 && grid.down == 2) {
        if (style.twoColours) return DrawSplitCells(picture, 2, 2, QuadrantSet(), hooks);
        return DrawParts(picture, style, hooks, QuadrantSet());
    }
    // A cell drawn finer, for a width: every block element, at the cell's pixels.
    const std::shared_ptr<const SymbolSet> elements =
        SymbolSet::OfGlyphs(BlockElements(), grid.across, grid.down, 1);
    if (style.twoColours) return DrawSplitCells(picture, grid.across, grid.down, *elements, hooks);
    return DrawNearestInkCells(picture, style, hooks, *elements);
}

std::optional<ColouredText> DrawBraille(const QImage& picture, const DrawingStyle& style,
                                        const RenderHooks& hooks) {
    if (!style.twoColours) return DrawParts(picture, style, hooks, BrailleSet());
    const CellGrid grid = GridOf(style);
    if (grid.across == 2 && grid.down == 4)
        return DrawSplitCells(picture, 2, 4, BrailleSet(), hooks);
    // A cell drawn finer, for a width: split by every pattern as its dots are drawn.
    static const std::u32string patterns = [] {
        std::u32string characters;
        for (int parts = 0; parts < 256; ++parts) characters += BrailleOfParts(parts);
        return characters;
    }();
    const std::shared_ptr<const SymbolSet> dots =
        SymbolSet::OfGlyphs(patterns, grid.across, grid.down, 1);
    return DrawSplitCells(picture, grid.across, grid.down, *dots, hooks);
}

}  // namespace glyphcaster
