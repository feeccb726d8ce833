// Block and braille art: each part of a character for one pixel.
#include "art/mosaic.h"

#include <array>
#include <limits>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"

namespace glyphcaster {

namespace {

constexpr std::array<char32_t, 16> kBlocks = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// The bit of braille's dot at (x, y).
constexpr int kBrailleBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};

// Art whose parts are inked where dithering says: character(pattern of the cell's inked parts).
template <typename Character>
std::optional<ColouredText> DrawParts(const QImage& picture, const DrawingStyle& style,
                                      const RenderHooks& hooks, int across, int down,
                                      float toneOfAllParts, Character character) {
    const QImage rgb = cells::Rgb(picture);
    const int columns = rgb.width() / across, rows = rgb.height() / down;
    // Parts that do not fill their place (braille's dots) reach a tone of their own; a part's ink
    // counts in those.
    cells::InkTable ink = cells::InkTable::Plain(style.lightInk);
    if (toneOfAllParts < 1.0f) {
        const cells::InkTable fitted =
            cells::InkTable::FittedToSymbols(rgb, style.lightInk, toneOfAllParts);
        ink = cells::InkTable::Scaled(fitted, 1.0f / toneOfAllParts);
    }
    const int width = columns * across;
    RowDitherer dithering(width, rows * down, 1, DitherFor(style.symbols, style.dither));
    std::vector<float> values(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> inked(std::size_t(width) * down);  // a row of cells' parts
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int y = 0; y < down; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(row * down + y));
            for (int x = 0; x < width; ++x) values[std::size_t(x)] = ink.Of(line[x]);
            dithering.Next(values.data(), &inked[std::size_t(y) * width]);
        }
        for (int column = 0; column < columns; ++column) {
            int pattern = 0;
            cells::ColourSum all, ink;
            for (int y = 0; y < down; ++y) {
                const int py = row * down + y;
                const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(py));
                for (int x = 0; x < across; ++x) {
                    const int px = column * across + x;
                    const bool on = inked[std::size_t(y) * width + px] != 0;
                    if (on) pattern |= 1 << (y * across + x);
                    all.Add(line[px]);
                    if (on) ink.Add(line[px]);
                }
            }
            text.Add(character(pattern));
            colours[column] = style.cellsOnTheirColour || ink.empty() ? all.Mean() : ink.Mean();
        }
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

float DistanceSquared(QRgb a, const std::array<float, 3>& b) {
    const float red = qRed(a) - b[0], green = qGreen(a) - b[1], blue = qBlue(a) - b[2];
    return red * red + green * green + blue * blue;
}

// Blocks of two colours: for each cell the split of its quadrants into two groups, each of its
// mean colour, that leaves the least difference from the quadrants' own colours.
std::optional<ColouredText> DrawTwoColourBlocks(const QImage& picture, const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    const int columns = rgb.width() / 2, rows = rgb.height() / 2;
    ColouredText art{QByteArray(), CellColours(columns, rows), CellColours(columns, rows)};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        const QRgb* upper = reinterpret_cast<const QRgb*>(rgb.constScanLine(2 * row));
        const QRgb* lower = reinterpret_cast<const QRgb*>(rgb.constScanLine(2 * row + 1));
        QRgb* fronts = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        QRgb* backs = reinterpret_cast<QRgb*>(art.backgrounds.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            const QRgb parts[4] = {upper[2 * column], upper[2 * column + 1], lower[2 * column],
                                   lower[2 * column + 1]};
            int best = 0;
            float bestCost = std::numeric_limits<float>::max();
            QRgb bestFront = 0, bestBack = 0;
            // The upper left quadrant always behind: each split is tried once.
            for (int pattern = 0; pattern < 16; pattern += 2) {
                cells::ColourSum front, back;
                for (int part = 0; part < 4; ++part)
                    (pattern & (1 << part) ? front : back).Add(parts[part]);
                const QRgb frontColour = front.empty() ? back.Mean() : front.Mean();
                const QRgb backColour = back.Mean();
                float cost = 0;
                for (int part = 0; part < 4; ++part) {
                    const QRgb mean = pattern & (1 << part) ? frontColour : backColour;
                    cost += DistanceSquared(
                        parts[part], {float(qRed(mean)), float(qGreen(mean)), float(qBlue(mean))});
                }
                if (cost < bestCost) {
                    bestCost = cost;
                    best = pattern;
                    bestFront = frontColour;
                    bestBack = backColour;
                }
            }
            text.Add(kBlocks[std::size_t(best)]);
            fronts[column] = bestFront;
            backs[column] = bestBack;
        }
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

// The ink of a braille cell with all eight dots raised, as the font draws it in a cell of this
// ratio.
float ToneOfFullBraille(double cellRatio) {
    const CellGrid grid = CellGridOf(Symbols::Shapes, cellRatio);
    const std::shared_ptr<const GlyphSet> set =
        GlyphSet::For(QSize(2 * grid.across, 2 * grid.down), U"\u28FF");
    if (set->glyphs().empty()) return 1.0f;
    const std::vector<float>& coverage = set->glyphs().front().coverage;
    float sum = 0;
    for (const float ink : coverage) sum += ink;
    return qBound(0.05f, sum / float(coverage.size()), 1.0f);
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
    if (style.twoColours) return DrawTwoColourBlocks(picture, hooks);
    return DrawParts(picture, style, hooks, 2, 2, 1.0f, BlockFor);
}

std::optional<ColouredText> DrawBraille(const QImage& picture, const DrawingStyle& style,
                                        const RenderHooks& hooks) {
    return DrawParts(picture, style, hooks, 2, 4, ToneOfFullBraille(style.cellRatio),
                     [](int pattern) {
                         bool dots[4][2];
                         for (int y = 0; y < 4; ++y)
                             for (int x = 0; x < 2; ++x) dots[y][x] = pattern & (1 << (y * 2 + x));
                         return BrailleFor(dots);
                     });
}

}  // namespace glyphcaster
