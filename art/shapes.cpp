// Art of characters chosen by their shape.
#include "art/shapes.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "art/cells.h"
#include "art/dither.h"
#include "common/failure.h"

namespace glyphcaster {

namespace {
// Cells are compared at most this many parts large (a cell ratio of 10 gives 4 x 40).
constexpr int kMostParts = 4 * 40;
constexpr std::size_t kLanes = 8;
// How much a difference of tone counts against one of shape, part for part.
constexpr float kToneWeight = 1.0f;
// A cell's shape is compared at half its contrast: a black stroke of a picture is a stroke of
// full ink one pixel wide in a part two pixels wide.
constexpr float kShapeScale = 0.5f;

float Mean(const float* values, int size) {
    return std::accumulate(values, values + size, 0.0f) / float(size);
}
}  // namespace

void BlurForShapes(float* ink, int across, int down) {
    float across_[kMostParts];
    // A [1 2 1] blur each way, twice, the cell's edge repeated.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < down; ++y) {
            const float* row = ink + std::ptrdiff_t(y) * across;
            for (int x = 0; x < across; ++x)
                across_[y * across + x] =
                    (row[std::max(x - 1, 0)] + 2 * row[x] + row[std::min(x + 1, across - 1)]) / 4;
        }
        for (int y = 0; y < down; ++y) {
            const float* above = across_ + std::max(y - 1, 0) * across;
            const float* here = across_ + y * across;
            const float* below = across_ + std::min(y + 1, down - 1) * across;
            for (int x = 0; x < across; ++x)
                ink[y * across + x] = (above[x] + 2 * here[x] + below[x]) / 4;
        }
    }
}

ShapeMatcher::ShapeMatcher(std::shared_ptr<const GlyphSet> glyphs, int across, int down)
    : glyphs_(std::move(glyphs)), across_(across), down_(down) {
    const int width = glyphs_->cell().width();
    const std::size_t count = glyphs_->glyphs().size(), size = std::size_t(this->size());
    ink_.assign(count * size, 0.0f);
    for (std::size_t g = 0; g < count; ++g) {
        const std::vector<float>& coverage = glyphs_->glyphs()[g].coverage;
        float* ink = &ink_[g * size];
        for (int y = 0; y < down_; ++y)
            for (int x = 0; x < across_; ++x) {
                const float* top = &coverage[std::size_t(2 * y) * width + 2 * x];
                ink[y * across_ + x] = (top[0] + top[1] + top[width] + top[width + 1]) / 4;
            }
        tones_.push_back(Mean(ink, this->size()));
    }
    // Each glyph's features padded with zeros to whole lanes of eight, for the comparison's sake.
    stride_ = (size + kLanes - 1) / kLanes * kLanes;
    features_.assign(count * stride_, 0.0f);
    for (std::size_t g = 0; g < count; ++g) {
        std::copy(&ink_[g * size], &ink_[g * size] + size, &features_[g * stride_]);
        BlurForShapes(&features_[g * stride_], across_, down_);
    }
    byMean_.resize(count);
    std::iota(byMean_.begin(), byMean_.end(), std::size_t(0));
    std::stable_sort(byMean_.begin(), byMean_.end(),
                     [&](std::size_t a, std::size_t b) { return tones_[a] < tones_[b]; });
    for (const std::size_t g : byMean_) means_.push_back(tones_[g]);
    for (std::size_t g = 0; g < count; ++g) {
        float* features = &features_[g * stride_];
        const float mean = Mean(features, this->size());
        for (std::size_t k = 0; k < size; ++k) features[k] -= mean;
    }
    const float darkest = tones_.empty() ? 0.0f : *std::max_element(tones_.begin(), tones_.end());
    darkest_ = darkest > 0 ? darkest : 1.0f;
}

std::size_t ShapeMatcher::Nearest(const float* shape, float tone) const {
    const std::size_t size = std::size_t(this->size());
    float cell[kMostParts] = {};
    const float shapeMean = Mean(shape, this->size());
    for (std::size_t k = 0; k < size; ++k) cell[k] = (shape[k] - shapeMean) * kShapeScale;
    // No glyph whose tone is d from the cell's is nearer than its tone's share alone.
    const float toneShare = kToneWeight * float(size);
    std::size_t best = byMean_.empty() ? 0 : byMean_.front();
    float bestDistance = std::numeric_limits<float>::max();
    auto tryGlyph = [&](std::size_t rank) {
        const std::size_t g = byMean_[rank];
        const float* glyph = &features_[g * stride_];
        const float toneGap = tone - means_[rank];
        // Eight sums side by side, which the compiler keeps in one vector register.
        float lanes[kLanes] = {};
        for (std::size_t k = 0; k < stride_; k += kLanes)
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                const float difference = cell[k + lane] - glyph[k + lane];
                lanes[lane] += difference * difference;
            }
        float distance = toneShare * toneGap * toneGap;
        for (const float lane : lanes) distance += lane;
        // Ties go to the glyph first in the set, whatever the search's order.
        if (distance < bestDistance || (distance == bestDistance && g < best)) {
            bestDistance = distance;
            best = g;
        }
    };
    const auto start = std::lower_bound(means_.begin(), means_.end(), tone) - means_.begin();
    std::ptrdiff_t up = start, down = start - 1;
    const std::ptrdiff_t count = std::ptrdiff_t(means_.size());
    while (up < count || down >= 0) {
        const float upGap = up < count ? means_[std::size_t(up)] - tone : 1e9f;
        const float downGap = down >= 0 ? tone - means_[std::size_t(down)] : 1e9f;
        const bool goUp = upGap <= downGap;
        const float gap = goUp ? upGap : downGap;
        if (toneShare * gap * gap > bestDistance) break;
        tryGlyph(std::size_t(goUp ? up++ : down--));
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
}  // namespace

std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid = CellGridOf(Symbols::Shapes, style.cellRatio);
    const int across = grid.across, down = grid.down;
    const ShapeMatcher matcher(GlyphSet::For(QSize(2 * across, 2 * down), SetOf(style, hooks)),
                               across, down);
    if (matcher.glyphs().glyphs().empty())
        throw Failure(QStringLiteral("The fonts have none of the ramp's characters."));
    const int columns = rgb.width() / across, rows = rgb.height() / down;
    const Dither dither = DitherFor(Symbols::Shapes, style.dither);
    // Shapes are compared as the picture draws them, its tones stretched to the whole range;
    // no character is as dark as black, so tones are compared brought into the set's range.
    const cells::InkTable shapes = cells::InkTable::Stretched(rgb, style.lightInk);
    const float darkest = matcher.DarkestTone();
    const cells::InkTable tones = cells::InkTable::FittedToSymbols(rgb, style.lightInk, darkest);
    OwedTone owed(columns, rows);
    float features[kMostParts];
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            float tone = 0;
            for (int y = 0; y < down; ++y) {
                const QRgb* line =
                    reinterpret_cast<const QRgb*>(rgb.constScanLine(row * down + y)) +
                    column * across;
                for (int x = 0; x < across; ++x) {
                    const int sum = SumOf(line[x]);
                    features[y * across + x] = shapes[sum];
                    tone += tones[sum];
                }
            }
            tone /= float(across * down);
            BlurForShapes(features, across, down);
            tone += owed.At(column);
            if (dither == Dither::Ordered)
                tone += (OrderedThreshold(column, row) - 0.5f) * 0.2f * darkest;
            const std::size_t chosen = matcher.Nearest(features, tone);
            text.Add(matcher.glyphs().glyphs()[chosen].character);
            if (dither == Dither::Diffusion)
                owed.Carry(column, std::clamp(tone, 0.0f, darkest) - matcher.ToneOf(chosen));
            // The colour under the ink, or the cell's own where it is shown on its colour.
            const float* glyphInk = matcher.InkOf(chosen);
            cells::ColourSum all, inked;
            for (int y = 0; y < down; ++y) {
                const QRgb* line =
                    reinterpret_cast<const QRgb*>(rgb.constScanLine(row * down + y)) +
                    column * across;
                for (int x = 0; x < across; ++x) {
                    all.Add(line[x]);
                    inked.Add(line[x], glyphInk[y * across + x]);
                }
            }
            colours[column] = style.cellsOnTheirColour || inked.empty() ? all.Mean() : inked.Mean();
        }
        owed.NextRow();
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

}  // namespace glyphcaster
