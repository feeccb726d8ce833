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

// Braille by its inked parts.
const std::u32string& BraillePatterns() {
    static const std::u32string characters = [] {
        std::u32string all;
        for (int parts = 0; parts < 256; ++parts) all += BrailleOfParts(parts);
        return all;
    }();
    return characters;
}

const SymbolSet& BrailleSet() {
    static const SymbolSet set = SymbolSet::OfPatterns(2, 4, BraillePatterns());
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

// Art whose parts are inked where dithering says: character(pattern of the cell's inked parts).
// A part's ink is the picture's under it as the part is drawn.
std::optional<ColouredText> DrawParts(const QImage& picture, const DrawingStyle& style,
                                      const RenderHooks& hooks, const SymbolSet& set) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid = GridOf(style);
    const int across = set.across(), down = set.down(), parts = across * down;
    const int columns = rgb.width() / grid.across, rows = rgb.height() / grid.down;
    const InkTable ink = InkTable::For(rgb, style);
    const int width = columns * across;
    RowDitherer dithering(width, rows * down, 1, DitherFor(style.symbols, style.dither));
    std::vector<float> values(std::size_t(width) * down);  // a row of cells' parts
    std::vector<std::uint8_t> inked(std::size_t(width) * down);
    // A row of cells' colours, read once: each part's, summed by its weight, and each cell's.
    std::vector<cells::ColourSum> partColours(std::size_t(columns) * parts), cellColours(columns);
    std::vector<const QRgb*> lines(std::size_t(grid.down));  // a row of cells' pixels
    auto at = [&](int column, int part) {
        return std::size_t(part / across) * width + column * across + part % across;
    };
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int y = 0; y < grid.down; ++y)
            lines[std::size_t(y)] =
                reinterpret_cast<const QRgb*>(rgb.constScanLine(row * grid.down + y));
        for (int column = 0; column < columns; ++column) {
            auto pixelAt = [&](int pixel) {
                return lines[std::size_t(pixel / grid.across)]
                            [column * grid.across + pixel % grid.across];
            };
            if (style.keepsColours) {
                // The cell's mean colour, in whole numbers.
                std::uint32_t red = 0, green = 0, blue = 0;
                for (int y = 0; y < grid.down; ++y) {
                    const QRgb* line = lines[std::size_t(y)] + column * grid.across;
                    for (int x = 0; x < grid.across; ++x) {
                        red += std::uint32_t(qRed(line[x]));
                        green += std::uint32_t(qGreen(line[x]));
                        blue += std::uint32_t(qBlue(line[x]));
                    }
                }
                const std::uint32_t pixels = std::uint32_t(grid.across * grid.down);
                cells::ColourSum& all = cellColours[std::size_t(column)];
                all = cells::ColourSum();
                all.Add(qRgb(int((red + pixels / 2) / pixels), int((green + pixels / 2) / pixels),
                             int((blue + pixels / 2) / pixels)));
            }
            for (int part = 0; part < parts; ++part) {
                cells::ColourSum& colour = partColours[std::size_t(column) * parts + part];
                colour = cells::ColourSum();
                float sum = 0, weights = 0;
                for (const SymbolSet::PartPixel& covered : set.PixelsOf(part)) {
                    const QRgb pixel = pixelAt(covered.pixel);
                    sum += covered.weight * ink.Of(pixel);
                    weights += covered.weight;
                    if (style.keepsColours) colour.Add(pixel, covered.weight);
                }
                values[at(column, part)] = weights > 0 ? sum / weights : 0.0f;
            }
        }
        for (int y = 0; y < down; ++y)
            dithering.Next(&values[std::size_t(y) * width], &inked[std::size_t(y) * width]);
        for (int column = 0; column < columns; ++column) {
            int pattern = 0;
            cells::ColourSum inkColour;
            for (int part = 0; part < parts; ++part) {
                if (!inked[at(column, part)]) continue;
                pattern |= 1 << part;
                inkColour.Add(partColours[std::size_t(column) * parts + part]);
            }
            text.Add(set.CharacterOf(std::size_t(pattern)));
            colours[column] = style.cellsOnTheirColour || inkColour.empty()
                                  ? cellColours[std::size_t(column)].Mean()
                                  : inkColour.Mean();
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
    // A cell drawn finer, for a width: split in two colours by every block element at the
    // cell's pixels; in one colour its quadrants inked as their pixels are dark (eighths of a
    // cell add little there, and the picture is then read at a quarter of the pixels).
    if (!style.twoColours)
        return DrawParts(
            picture, style, hooks,
            *SymbolSet::OfPatternsDrawn(2, 2, std::u32string(kBlocks.begin(), kBlocks.end()),
                                        grid.across, grid.down));
    const std::shared_ptr<const SymbolSet> elements =
        SymbolSet::OfGlyphs(BlockElements(), grid.across, grid.down, 1);
    return DrawSplitCells(picture, grid.across, grid.down, *elements, hooks);
}

std::optional<ColouredText> DrawBraille(const QImage& picture, const DrawingStyle& style,
                                        const RenderHooks& hooks) {
    const CellGrid grid = GridOf(style);
    if (grid.across == 2 && grid.down == 4) {
        if (style.twoColours) return DrawSplitCells(picture, 2, 4, BrailleSet(), hooks);
        return DrawParts(picture, style, hooks, BrailleSet());
    }
    // A cell drawn finer, for a width: its dots as they are drawn.
    const std::shared_ptr<const SymbolSet> dots =
        SymbolSet::OfPatternsDrawn(2, 4, BraillePatterns(), grid.across, grid.down);
    if (style.twoColours) return DrawSplitCells(picture, grid.across, grid.down, *dots, hooks);
    return DrawParts(picture, style, hooks, *dots);
}

}  // namespace glyphcaster
