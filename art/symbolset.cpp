// The characters a way of drawing chooses from, and the choice of the one that draws a cell best.
#include "art/symbolset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"

namespace glyphcaster {

namespace {
constexpr std::size_t kLanes = 8;
// The most parts a cell has: a glyph 8 pixels wide and 80 high (a cell ratio of 10).
constexpr int kMostParts = 8 * 80;
// A split must explain this share of a part's squared difference more than a blank cell does
// before it is drawn: a flat cell stays blank rather than take a symbol by rounding.
constexpr float kLeastGain = 1e-3f;

float Sum(const float* values, int size) {
    return std::accumulate(values, values + size, 0.0f);
}

// A colour's channels as floats.
std::array<float, 3> Channels(QRgb rgb) {
    return {float(qRed(rgb)), float(qGreen(rgb)), float(qBlue(rgb))};
}

QRgb ColourOf(const std::array<float, 3>& channels) {
    auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    return qRgb(byte(channels[0]), byte(channels[1]), byte(channels[2]));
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

// One colour: the symbol whose ink is nearest the cell's, the tones carried on or patterned
// where dithering is asked for; each cell coloured as the pixels under its ink (or all of them
// where the cell is shown on its colour).
void DrawOneColourRow(const CellPixels& pixels, int row, int columns, const SymbolSet& set,
                      const InkTable& inkOf, const DrawingStyle& style, OwedTone& owed,
                      cells::Rows& text, QRgb* colours) {
    const Dither dither = DitherFor(style.symbols, style.dither);
    const float darkest = set.DarkestTone();
    float ink[kMostParts];
    for (int column = 0; column < columns; ++column) {
        float tone = 0;
        pixels.ForEach(row, column, [&](int part, QRgb rgb) { tone += ink[part] = inkOf.Of(rgb); });
        tone /= float(set.parts());
        float shift = dither == Dither::Diffusion ? owed.At(column) : 0.0f;
        if (dither == Dither::Ordered)
            shift = (OrderedThreshold(column, row) - 0.5f) * 0.2f * darkest;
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

std::shared_ptr<const SymbolSet> SymbolSet::OfGlyphs(const std::u32string& characters, int across,
                                                     int down, int pixelsPerPart, bool wholeParts) {
    const std::shared_ptr<const GlyphSet> glyphs = GlyphSet::For(QSize(across, down), characters);
    const int partsAcross = across / pixelsPerPart, partsDown = down / pixelsPerPart;
    const float perPart = 1.0f / float(pixelsPerPart * pixelsPerPart);
    auto set = std::shared_ptr<SymbolSet>(new SymbolSet(partsAcross, partsDown));
    for (const GlyphBitmap& glyph : glyphs->glyphs()) {
        std::vector<float> ink(std::size_t(partsAcross) * partsDown, 0.0f);
        for (int y = 0; y < partsDown * pixelsPerPart; ++y)
            for (int x = 0; x < partsAcross * pixelsPerPart; ++x)
                ink[std::size_t(y / pixelsPerPart) * partsAcross + x / pixelsPerPart] +=
                    glyph.coverage[std::size_t(y) * across + x] * perPart;
        if (wholeParts)
            for (float& part : ink) part = part > 0.5f ? 1.0f : 0.0f;
        set->Add(glyph.character, std::move(ink));
    }
    set->Index();
    return set;
}

SymbolSet SymbolSet::OfPatterns(int across, int down, std::u32string characters, float inkedShare) {
    SymbolSet set(across, down);
    set.firstPartIsPaper_ = true;
    const int parts = across * down;
    for (std::size_t pattern = 0; pattern < characters.size(); ++pattern) {
        std::vector<float> ink(std::size_t(parts), 0.0f);
        for (int part = 0; part < parts; ++part)
            ink[std::size_t(part)] = (pattern >> part) & 1 ? inkedShare : 0.0f;
        set.Add(characters[pattern], std::move(ink));
    }
    set.Index();
    return set;
}

void SymbolSet::Add(char32_t character, std::vector<float> ink) {
    stride_ = (std::size_t(parts()) + kLanes - 1) / kLanes * kLanes;
    characters_ += character;
    ink.resize(stride_, 0.0f);
    const float tone = Sum(ink.data(), parts()) / float(parts());
    float squares = 0, spread = 0;
    for (int part = 0; part < parts(); ++part) {
        squares += ink[std::size_t(part)] * ink[std::size_t(part)];
        spread += (ink[std::size_t(part)] - tone) * (ink[std::size_t(part)] - tone);
    }
    ink_.insert(ink_.end(), ink.begin(), ink.end());
    tones_.push_back(tone);
    squares_.push_back(squares);
    spreads_.push_back(spread);
}

void SymbolSet::Index() {
    byTone_.resize(size());
    std::iota(byTone_.begin(), byTone_.end(), std::size_t(0));
    std::stable_sort(byTone_.begin(), byTone_.end(),
                     [&](std::size_t a, std::size_t b) { return tones_[a] < tones_[b]; });
    sortedTones_.clear();
    for (const std::size_t symbol : byTone_) sortedTones_.push_back(tones_[symbol]);
    const float darkest = sortedTones_.empty() ? 0.0f : sortedTones_.back();
    darkest_ = darkest > 0 ? darkest : 1.0f;
}

std::size_t SymbolSet::NearestInk(const float* ink) const {
    const int count = parts();
    alignas(32) float cell[kMostParts] = {};
    std::copy(ink, ink + count, cell);
    const float tone = Sum(cell, count) / float(count);
    std::size_t best = 0;
    float bestCost = std::numeric_limits<float>::max();
    // Sum((x - c)^2) = Sum(x^2) - 2 Sum(x c) + Sum(c^2); the first term is the same for all.
    auto trySymbol = [&](std::size_t rank) {
        const std::size_t symbol = byTone_[rank];
        const float* symbolInk = InkOf(symbol);
        float lanes[kLanes] = {};
        for (std::size_t k = 0; k < stride_; k += kLanes)
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                lanes[lane] += cell[k + lane] * symbolInk[k + lane];
        const float cost = squares_[symbol] - 2 * std::accumulate(lanes, lanes + kLanes, 0.0f);
        if (cost < bestCost || (cost == bestCost && symbol < best)) {
            bestCost = cost;
            best = symbol;
        }
    };
    // No symbol whose tone is d from the cell's is nearer than parts x d^2 (what its mean alone
    // leaves): the search goes outwards from the cell's tone and stops there.
    float cellSquares = 0;
    for (int part = 0; part < count; ++part) cellSquares += cell[part] * cell[part];
    const auto start =
        std::lower_bound(sortedTones_.begin(), sortedTones_.end(), tone) - sortedTones_.begin();
    std::ptrdiff_t up = start, down = start - 1;
    const std::ptrdiff_t symbols = std::ptrdiff_t(size());
    while (up < symbols || down >= 0) {
        const float upGap = up < symbols ? sortedTones_[std::size_t(up)] - tone : 1e9f;
        const float downGap = down >= 0 ? tone - sortedTones_[std::size_t(down)] : 1e9f;
        const bool goUp = upGap <= downGap;
        const float gap = goUp ? upGap : downGap;
        if (float(count) * gap * gap > bestCost + cellSquares) break;
        trySymbol(std::size_t(goUp ? up++ : down--));
    }
    return best;
}

SymbolSet::Split SymbolSet::BestSplit(const QRgb* colours) const {
    const int count = parts();
    alignas(32) float centred[3][kMostParts] = {};
    std::array<float, 3> mean{};
    for (int part = 0; part < count; ++part) {
        const std::array<float, 3> channels = Channels(colours[part]);
        for (int c = 0; c < 3; ++c) {
            centred[c][part] = channels[std::size_t(c)];
            mean[std::size_t(c)] += channels[std::size_t(c)];
        }
    }
    float scale = 0;  // the cell's own squared differences, the most a split can explain
    for (int c = 0; c < 3; ++c) {
        mean[std::size_t(c)] /= float(count);
        for (int part = 0; part < count; ++part) {
            centred[c][part] -= mean[std::size_t(c)];
            scale += centred[c][part] * centred[c][part];
        }
    }
    Split split{0, ColourOf(mean), ColourOf(mean)};
    float bestGain = kLeastGain * std::max(scale, 1.0f);
    std::array<float, 3> bestSums{};
    for (std::size_t symbol = 0; symbol < size(); ++symbol) {
        if (spreads_[symbol] <= 1e-6f || (firstPartIsPaper_ && (symbol & 1))) continue;
        const float* ink = InkOf(symbol);
        float sums[3] = {};
        for (int c = 0; c < 3; ++c) {
            float lanes[kLanes] = {};
            for (std::size_t k = 0; k < stride_; k += kLanes)
                for (std::size_t lane = 0; lane < kLanes; ++lane)
                    lanes[lane] += centred[c][k + lane] * ink[k + lane];
            sums[c] = std::accumulate(lanes, lanes + kLanes, 0.0f);
        }
        const float gain =
            (sums[0] * sums[0] + sums[1] * sums[1] + sums[2] * sums[2]) / spreads_[symbol];
        if (gain > bestGain) {
            bestGain = gain;
            split.symbol = symbol;
            bestSums = {sums[0], sums[1], sums[2]};
        }
    }
    if (spreads_.empty() || spreads_[split.symbol] <= 1e-6f) return split;
    // Each channel fitted as paper + (ink - paper) x coverage, least squares.
    std::array<float, 3> paper{}, ink{};
    for (std::size_t c = 0; c < 3; ++c) {
        const float slope = bestSums[c] / spreads_[split.symbol];
        paper[c] = mean[c] - slope * tones_[split.symbol];
        ink[c] = paper[c] + slope;
    }
    split.ink = ColourOf(ink);
    split.paper = ColourOf(paper);
    return split;
}

std::optional<ColouredText> DrawSplitCells(const QImage& picture, int across, int down,
                                           const SymbolSet& set, const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    const int columns = rgb.width() / across, rows = rgb.height() / down;
    ColouredText art{QByteArray(), CellColours(columns, rows), CellColours(columns, rows)};
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    QRgb colours[kMostParts];
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* fronts = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        QRgb* backs = reinterpret_cast<QRgb*>(art.backgrounds.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            for (int y = 0; y < down; ++y) {
                const QRgb* line =
                    reinterpret_cast<const QRgb*>(rgb.constScanLine(row * down + y)) +
                    column * across;
                std::copy(line, line + across, colours + y * across);
            }
            const SymbolSet::Split split = set.BestSplit(colours);
            text.Add(set.CharacterOf(split.symbol));
            fronts[column] = split.ink;
            backs[column] = split.paper;
        }
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

std::optional<ColouredText> DrawNearestInkCells(const QImage& picture, const DrawingStyle& style,
                                                const RenderHooks& hooks, const SymbolSet& set) {
    const QImage rgb = cells::Rgb(picture);
    const CellGrid grid{set.across(), set.down(), false, set.across()};
    const int columns = rgb.width() / grid.across, rows = rgb.height() / grid.down;
    const InkTable inkOf = InkTable::For(rgb, style);
    const CellPixels pixels(rgb, grid);
    OwedTone owed(columns, rows);
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    cells::Rows text(qsizetype(rows) * (columns + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        DrawOneColourRow(pixels, row, columns, set, inkOf, style, owed, text, colours);
        owed.NextRow();
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

}  // namespace glyphcaster
