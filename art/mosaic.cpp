// Art of patterns of parts: each part of a character for one pixel.
#include "art/mosaic.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <numeric>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"
#include "art/symbolset.h"

namespace glyphcaster {

namespace {

// The way's patterns read one pixel a part, kept for the next picture.
const SymbolSet& PatternSetOf(Symbols symbols) {
    static std::mutex mutex;
    static std::map<Symbols, SymbolSet> kept;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = kept.find(symbols);
    if (found == kept.end()) {
        const Patterns& patterns = FactsOf(symbols).patterns;
        found = kept.emplace(symbols, SymbolSet::OfPatterns(patterns.across, patterns.down,
                                                            patterns.Characters()))
                    .first;
    }
    return found->second;
}

// A row of cells' pixels, one line of the picture for each pixel a cell has down.
struct CellRow {
    std::vector<const QRgb*> lines;
    int across = 1;  // pixels a cell has across

    QRgb PixelOf(int column, int pixel) const {
        return lines[std::size_t(pixel / across)][column * across + pixel % across];
    }
    // The mean colour of a cell's pixels, in whole numbers.
    QRgb MeanOf(int column) const {
        std::uint32_t red = 0, green = 0, blue = 0;
        for (const QRgb* line : lines)
            for (int x = 0; x < across; ++x) {
                const QRgb pixel = line[column * across + x];
                red += std::uint32_t(qRed(pixel));
                green += std::uint32_t(qGreen(pixel));
                blue += std::uint32_t(qBlue(pixel));
            }
        const std::uint32_t pixels = std::uint32_t(across) * std::uint32_t(lines.size());
        return qRgb(int((red + pixels / 2) / pixels), int((green + pixels / 2) / pixels),
                    int((blue + pixels / 2) / pixels));
    }
};

// The ink of a cell's parts, each its pixels' as the part covers them, and with colours kept each
// part's colour, summed by the pixels' shares.
void ReadParts(const CellRow& cells, int column, const SymbolSet& set, const InkTable& ink,
               bool keepsColours, float* values, cells::ColourSum* colours) {
    for (int part = 0; part < set.parts(); ++part) {
        cells::ColourSum& colour = colours[part];
        colour = cells::ColourSum();
        float sum = 0, weights = 0;
        for (const SymbolSet::PartPixel& covered : set.PixelsOf(part)) {
            const QRgb pixel = cells.PixelOf(column, covered.pixel);
            sum += covered.weight * ink.Of(pixel);
            weights += covered.weight;
            if (keepsColours) colour.Add(pixel, covered.weight);
        }
        values[part] = weights > 0 ? sum / weights : 0.0f;
    }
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
    // A row of cells' parts, row by row of parts, and their colours; each cell's mean colour.
    std::vector<float> values(std::size_t(width) * down);
    std::vector<float> cellValues(std::size_t(parts), 0.0f);
    std::vector<std::uint8_t> inked(std::size_t(width) * down);
    std::vector<cells::ColourSum> partColours(std::size_t(columns) * parts);
    std::vector<QRgb> means(std::size_t(columns), qRgb(255, 255, 255));  // white: not kept
    auto at = [&](int column, int part) {
        return std::size_t(part / across) * width + column * across + part % across;
    };
    CellRow cellRow{std::vector<const QRgb*>(std::size_t(grid.down)), grid.across};
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int y = 0; y < grid.down; ++y)
            cellRow.lines[std::size_t(y)] =
                reinterpret_cast<const QRgb*>(rgb.constScanLine(row * grid.down + y));
        for (int column = 0; column < columns; ++column) {
            if (style.keepsColours) means[std::size_t(column)] = cellRow.MeanOf(column);
            ReadParts(cellRow, column, set, ink, style.keepsColours, cellValues.data(),
                      &partColours[std::size_t(column) * parts]);
            for (int part = 0; part < parts; ++part)
                values[at(column, part)] = cellValues[std::size_t(part)];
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
                                  ? means[std::size_t(column)]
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
    return FactsOf(Symbols::Blocks).patterns.character(quadrants & 15);
}

char32_t BrailleFor(const bool (&dots)[4][2]) {
    int pattern = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            if (dots[y][x]) pattern |= 1 << (y * 2 + x);
    return FactsOf(Symbols::Braille).patterns.character(pattern);
}

std::optional<ColouredText> DrawPatterns(const QImage& picture, const DrawingStyle& style,
                                         const RenderHooks& hooks) {
    const SymbolsFacts& way = FactsOf(style.symbols);
    const Patterns& patterns = way.patterns;
    const CellGrid grid = GridOf(style);
    if (grid.across == patterns.across && grid.down == patterns.down) {
        const SymbolSet& set = PatternSetOf(style.symbols);
        if (style.twoColours) return DrawSplitCells(picture, grid.across, grid.down, set, hooks);
        return DrawParts(picture, style, hooks, set);
    }
    // A cell drawn finer, for a width: its patterns as they are drawn; split in two colours by
    // the way's further characters too, where it has them (in one colour those add little, and
    // the picture is then read at a quarter of the pixels).
    const std::u32string extras = way.splitExtras;
    if (style.twoColours && !extras.empty())
        return DrawSplitCells(
            picture, grid.across, grid.down,
            *SymbolSet::OfGlyphs(patterns.Characters() + extras, grid.across, grid.down, 1), hooks);
    const std::shared_ptr<const SymbolSet> drawn = SymbolSet::OfPatternsDrawn(
        patterns.across, patterns.down, patterns.Characters(), grid.across, grid.down);
    if (style.twoColours) return DrawSplitCells(picture, grid.across, grid.down, *drawn, hooks);
    return DrawParts(picture, style, hooks, *drawn);
}

}  // namespace glyphcaster
