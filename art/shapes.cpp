// Art of characters chosen by their shape.
#include "art/shapes.h"

#include <algorithm>
#include <limits>

#include "art/cells.h"
#include "art/dither.h"
#include "common/failure.h"

namespace glyphcaster {

ShapeFeatures::ShapeFeatures(QSize cell)
    : cell_(cell), across_(qMax(1, cell.width() / 2)), down_(qMax(1, cell.height() / 2)) {}

void ShapeFeatures::Of(const float* ink, float* features) const {
    std::vector<float> sums(std::size_t(size()), 0.0f), counts(std::size_t(size()), 0.0f);
    for (int y = 0; y < cell_.height(); ++y) {
        const int fy = y * down_ / cell_.height();
        for (int x = 0; x < cell_.width(); ++x) {
            const std::size_t at = std::size_t(fy) * across_ + x * across_ / cell_.width();
            sums[at] += ink[std::size_t(y) * cell_.width() + x];
            counts[at] += 1;
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] /= counts[i];
    // A [1 2 1] blur each way, twice, the cell's edge repeated.
    constexpr int kPasses = 2;
    std::vector<float> across(sums.size());
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int y = 0; y < down_; ++y)
            for (int x = 0; x < across_; ++x) {
                const float* row = &sums[std::size_t(y) * across_];
                across[std::size_t(y) * across_ + x] =
                    (row[qMax(x - 1, 0)] + 2 * row[x] + row[qMin(x + 1, across_ - 1)]) / 4;
            }
        for (int y = 0; y < down_; ++y)
            for (int x = 0; x < across_; ++x) {
                const auto at = [&](int row) { return across[std::size_t(row) * across_ + x]; };
                sums[std::size_t(y) * across_ + x] =
                    (at(qMax(y - 1, 0)) + 2 * at(y) + at(qMin(y + 1, down_ - 1))) / 4;
            }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) features[i] = sums[i];
}

ShapeMatcher::ShapeMatcher(std::shared_ptr<const GlyphSet> glyphs)
    : glyphs_(std::move(glyphs)), features_(glyphs_->cell()) {
    const std::size_t size = std::size_t(features_.size());
    glyphFeatures_.resize(glyphs_->glyphs().size() * size);
    for (std::size_t g = 0; g < glyphs_->glyphs().size(); ++g) {
        const std::vector<float>& coverage = glyphs_->glyphs()[g].coverage;
        features_.Of(coverage.data(), &glyphFeatures_[g * size]);
        float sum = 0;
        for (const float ink : coverage) sum += ink;
        tones_.push_back(sum / float(coverage.size()));
    }
}

float ShapeMatcher::DarkestTone() const {
    float darkest = 0;
    for (const float tone : tones_) darkest = std::max(darkest, tone);
    return darkest > 0 ? darkest : 1.0f;
}

std::size_t ShapeMatcher::Nearest(const float* ink) const {
    const std::size_t size = std::size_t(features_.size());
    float cell[256];
    std::vector<float> large;
    float* features = cell;
    if (size > 256) {
        large.resize(size);
        features = large.data();
    }
    features_.Of(ink, features);
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t g = 0; g < tones_.size(); ++g) {
        const float* glyph = &glyphFeatures_[g * size];
        float distance = 0;
        for (std::size_t k = 0; k < size; ++k) {
            const float difference = features[k] - glyph[k];
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = g;
        }
    }
    return best;
}

namespace {
std::u32string SetOf(const DrawingStyle& style, const RenderHooks& hooks) {
    if (style.shapeSet == ShapeSet::Ascii) return PrintableAscii();
    const QString ramp = hooks.ramp ? hooks.ramp() : QString();
    if (ramp.isEmpty()) throw Failure(QStringLiteral("The character ramp is empty."));
    return ramp.toStdU32String();
}
}  // namespace

std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid = CellGridOf(Symbols::Shapes, style.cellRatio);
    const QSize cell(grid.across, grid.down);
    const ShapeMatcher matcher(GlyphSet::For(cell, SetOf(style, hooks)));
    if (matcher.glyphs().glyphs().empty())
        throw Failure(QStringLiteral("The font has none of the ramp's characters."));
    const int columns = rgb.width() / cell.width(), rows = rgb.height() / cell.height();
    const Dither dither = DitherFor(Symbols::Shapes, style.dither);
    // No character is as dark as black: the picture's tones are brought into the set's range.
    std::vector<float> ink = cells::InkOf(rgb, style.lightInk);
    const float darkest = matcher.DarkestTone();
    cells::FitToneToSymbols(ink, darkest);
    // The tone each cell is owed by its neighbours already drawn (or by the ordered pattern).
    std::vector<float> owed(std::size_t(columns + 2) * 2, 0.0f);
    float* here = owed.data();
    float* next = owed.data() + columns + 2;
    std::vector<float> cellInk(std::size_t(cell.width()) * cell.height());
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            float offset = here[column + 1];
            if (dither == Dither::Ordered)
                offset += (OrderedThreshold(column, row) - 0.5f) * 0.2f * darkest;
            float tone = 0;
            for (int y = 0; y < cell.height(); ++y) {
                const float* from = &ink[std::size_t(row * cell.height() + y) * rgb.width() +
                                         column * cell.width()];
                for (int x = 0; x < cell.width(); ++x) {
                    const float value = from[x] + offset;
                    cellInk[std::size_t(y) * cell.width() + x] = value;
                    tone += value;
                }
            }
            tone /= float(cellInk.size());
            const std::size_t chosen = matcher.Nearest(cellInk.data());
            const GlyphBitmap& glyph = matcher.glyphs().glyphs()[chosen];
            text.Add(glyph.character);
            if (dither == Dither::Diffusion) {
                const float error = std::clamp(tone, 0.0f, darkest) - matcher.ToneOf(chosen);
                here[column + 2] += error * 7 / 16;
                next[column] += error * 3 / 16;
                next[column + 1] += error * 5 / 16;
                next[column + 2] += error * 1 / 16;
            }
            cells::ColourSum all, inked;
            for (int y = 0; y < cell.height(); ++y) {
                const QRgb* line =
                    reinterpret_cast<const QRgb*>(rgb.constScanLine(row * cell.height() + y)) +
                    column * cell.width();
                for (int x = 0; x < cell.width(); ++x) {
                    all.Add(line[x]);
                    inked.Add(line[x], glyph.coverage[std::size_t(y) * cell.width() + x]);
                }
            }
            colours[column] = style.cellsOnTheirColour || inked.empty() ? all.Mean() : inked.Mean();
        }
        // Nothing is owed past the picture's edges.
        std::swap(here, next);
        std::fill(next, next + columns + 2, 0.0f);
        here[0] = here[columns + 1] = 0;
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

}  // namespace glyphcaster
