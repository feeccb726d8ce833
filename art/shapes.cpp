// Art of characters chosen by their shape.
#include "art/shapes.h"

#include <algorithm>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"
#include "art/symbolset.h"
#include "common/failure.h"

namespace glyphcaster {

namespace {
// The most pixels a cell is drawn from (a glyph 8 pixels wide and 80 high).
constexpr int kMostPixels = 8 * 80;
// The glyphs' advance: the font's cell is 8 pixels wide, as the quality bench draws it.
constexpr int kGlyphWidth = 8;

std::u32string SetOf(const DrawingStyle& style, const RenderHooks& hooks) {
    if (style.shapeSet == ShapeSet::Ascii) return PrintableAscii();
    const QString ramp = hooks.ramp ? hooks.ramp() : QString();
    if (ramp.isEmpty()) throw Failure(QStringLiteral("The character ramp is empty."));
    return ramp.toStdU32String();
}

// The tone each cell is owed by the cells drawn before it (the error carried on), for the
// current row of cells and the next; the error stays within the picture (SharesOfError).
class OwedTone {
public:
    OwedTone(int columns, int rows)
        : columns_(columns), rows_(rows), here_(std::size_t(columns)), next_(here_) {}
    float At(int column) const { return here_[std::size_t(column)]; }
    void Carry(int column, float error) {
        const bool hasAhead = column + 1 < columns_, hasBehind = column > 0;
        const DiffusionShares shares = SharesOfError(hasAhead, hasBehind, row_ + 1 < rows_);
        if (hasAhead) here_[std::size_t(column) + 1] += error * shares.ahead;
        if (hasBehind) next_[std::size_t(column) - 1] += error * shares.behindBelow;
        next_[std::size_t(column)] += error * shares.below;
        if (hasAhead) next_[std::size_t(column) + 1] += error * shares.aheadBelow;
    }
    void NextRow() {
        std::swap(here_, next_);
        std::fill(next_.begin(), next_.end(), 0.0f);
        ++row_;
    }

private:
    int columns_, rows_, row_ = 0;
    std::vector<float> here_, next_;
};

// A cell's pixels, row by row.
class CellPixels {
public:
    CellPixels(const QImage& rgb, const CellGrid& grid) : rgb_(rgb), grid_(grid) {}
    template <typename Visit>
    void ForEach(int row, int column, Visit visit) const {
        for (int y = 0; y < grid_.down; ++y) {
            const QRgb* line =
                reinterpret_cast<const QRgb*>(rgb_.constScanLine(row * grid_.down + y)) +
                column * grid_.across;
            for (int x = 0; x < grid_.across; ++x) visit(y * grid_.across + x, line[x]);
        }
    }

private:
    const QImage& rgb_;
    const CellGrid& grid_;
};

// One colour: the character whose ink is nearest the cell's, the tones carried on or patterned
// where dithering is asked for; each cell coloured as the pixels under its ink (or all of them
// where the cell is shown on its colour).
void DrawOneColourRow(const CellPixels& pixels, int row, int columns, const SymbolSet& set,
                      const cells::InkTable& inkOf, const DrawingStyle& style, OwedTone& owed,
                      cells::Rows& text, QRgb* colours) {
    const Dither dither = DitherFor(Symbols::Shapes, style.dither);
    const float darkest = set.DarkestTone();
    float ink[kMostPixels];
    for (int column = 0; column < columns; ++column) {
        float tone = 0;
        pixels.ForEach(row, column, [&](int part, QRgb rgb) { tone += ink[part] = inkOf.Of(rgb); });
        tone /= float(set.parts());
        float shift = dither == Dither::Diffusion ? owed.At(column) : 0.0f;
        if (dither == Dither::Ordered) shift = (OrderedThreshold(column, row) - 0.5f) * 0.2f * darkest;
        if (shift != 0)
            for (int part = 0; part < set.parts(); ++part) ink[part] += shift;
        const std::size_t chosen = set.NearestInk(ink);
        text.Add(set.CharacterOf(chosen));
        if (dither == Dither::Diffusion)
            owed.Carry(column, std::clamp(tone + shift, 0.0f, darkest) - set.ToneOf(chosen));
        const float* glyphInk = set.InkOf(chosen);
        cells::ColourSum all, inked;
        pixels.ForEach(row, column, [&](int part, QRgb rgb) {
            all.Add(rgb);
            inked.Add(rgb, glyphInk[part]);
        });
        colours[column] = style.cellsOnTheirColour || inked.empty() ? all.Mean() : inked.Mean();
    }
}

}  // namespace

std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid = GridOf(style);
    const int pixelsPerPart = std::max(1, kGlyphWidth / grid.across);
    const std::shared_ptr<const SymbolSet> set =
        SymbolSet::OfGlyphs(SetOf(style, hooks), grid.across * pixelsPerPart,
                            grid.down * pixelsPerPart, pixelsPerPart, style.twoColours);
    if (set->empty()) throw Failure(QStringLiteral("The fonts have none of the ramp's characters."));
    if (style.twoColours) return DrawSplitCells(rgb, grid.across, grid.down, *set, hooks);
    const int columns = rgb.width() / grid.across, rows = rgb.height() / grid.down;
    const cells::InkTable inkOf =
        cells::InkTable::Fitted(rgb, style.lightInk, FactsOf(Symbols::Shapes).fit);
    const CellPixels pixels(rgb, grid);
    OwedTone owed(columns, rows);
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        DrawOneColourRow(pixels, row, columns, *set, inkOf, style, owed, text, colours);
        owed.NextRow();
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

}  // namespace glyphcaster
