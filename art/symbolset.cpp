// The characters a way of drawing chooses from, and the choice of the one that draws a cell best.
#include "art/symbolset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

#include "art/cells.h"
#include "art/dither.h"
#include "art/glyphs.h"

namespace glyphcaster {

namespace {
// Floats handled per step of the lane loops; every stride is rounded up to a multiple of it.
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
    // Clamped to 0..255 and rounded half away from zero: 127.5 becomes 128, -3 becomes 0, 300
    // becomes 255.
    auto byte = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    return qRgb(byte(channels[0]), byte(channels[1]), byte(channels[2]));
}

// A split's two colours, each channel fitted as paper + (ink - paper) x coverage, least squares:
// covariance is each channel's with the coverage, spread the coverage's own, and the coverage's
// mean weight / total.
void FitInkAndPaper(SymbolSet::Split& split, const std::array<float, 3>& mean,
                    const std::array<float, 3>& covariance, float spread, float weight,
                    float total) {
    std::array<float, 3> paper{}, ink{};
    for (std::size_t c = 0; c < 3; ++c) {
        // Worked case, one channel over two parts of coverage 1 and 0 with values 200 and 100:
        // mean 150, covariance 50, spread 0.5, slope 100; weight / total is 0.5, so paper is 150 -
        // 100 x 0.5 = 100 and ink 100 + 100 = 200.
        const float slope = covariance[c] / spread;
        paper[c] = mean[c] - slope * weight / total;
        ink[c] = paper[c] + slope;
    }
    split.ink = ColourOf(ink);
    split.paper = ColourOf(paper);
}

// The tone each cell is owed by the cells drawn before it (the error carried on), for the
// current row of cells and the next; the error stays within the picture (SharesOfError).
class OwedTone {
public:
    // next_ starts as a copy of here_, all zeros.
    OwedTone(int columns, int rows)
        : columns_(columns), rows_(rows), here_(std::size_t(columns)), next_(here_) {}
    float At(int column) const { return here_[std::size_t(column)]; }
    // Shares go only to neighbours inside the picture: SharesOfError is told whether a cell lies
    // ahead, behind and below.
    void Carry(int column, float error) {
        const bool hasAhead = column + 1 < columns_, hasBehind = column > 0;
        const DiffusionShares shares = SharesOfError(hasAhead, hasBehind, row_ + 1 < rows_);
        if (hasAhead) here_[std::size_t(column) + 1] += error * shares.ahead;
        if (hasBehind) next_[std::size_t(column) - 1] += error * shares.behindBelow;
        next_[std::size_t(column)] += error * shares.below;
        if (hasAhead) next_[std::size_t(column) + 1] += error * shares.aheadBelow;
    }
    void NextRow() {
        // The next row's owed tone becomes the current one, and the buffer it leaves is cleared
        // for the row after.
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
    // Holds references to the image and the grid, so both must outlive it; pixels are read as
    // 32-bit QRgb values.
    CellPixels(const QImage& rgb, const CellGrid& grid) : rgb_(rgb), grid_(grid) {}
    template <typename Visit>
    void ForEach(int row, int column, Visit visit) const {
        for (int y = 0; y < grid_.down; ++y) {
            // Cell (row, column) starts at pixel row row x down and pixel column column x across;
            // within it, pixel (x, y) is part y x across + x.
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

// The mean colour of a cell's pixels, each weighted by its share of 255 where weights are
// given (the colour under a symbol's ink), or all alike; white for none.
QRgb CellColour(const QRgb* cell, int parts, const std::uint8_t* weights) {
    // Weights of at most 255 over kMostParts parts keep each sum below 255 x 255 x 640, within 32
    // bits.
    std::uint32_t red = 0, green = 0, blue = 0, total = 0;
    for (int part = 0; part < parts; ++part) {
        const std::uint32_t weight = weights ? weights[part] : 255u;
        red += weight * std::uint32_t(qRed(cell[part]));
        green += weight * std::uint32_t(qGreen(cell[part]));
        blue += weight * std::uint32_t(qBlue(cell[part]));
        total += weight;
    }
    // A symbol with no ink (every weight 0) takes the plain mean instead; only a cell of no parts
    // comes out white.
    if (total == 0) return weights ? CellColour(cell, parts, nullptr) : qRgb(255, 255, 255);
    // Rounds to nearest: a sum of 301 over a total of 2 gives (301 + 1) / 2 = 151.
    auto mean = [total](std::uint32_t sum) { return int((sum + total / 2) / total); };
    return qRgb(mean(red), mean(green), mean(blue));
}

// One colour: the symbol whose ink is nearest the cell's, the tones carried on or patterned
// where dithering is asked for; each cell coloured as the pixels under its ink (or all of them
// where the cell is shown on its colour).
void DrawOneColourRow(const CellPixels& pixels, int row, int columns, const SymbolSet& set,
                      const InkTable& inkOf, const DrawingStyle& style, OwedTone& owed,
                      cells::Rows& text, QRgb* colours) {
    // Auto is resolved once per row to the symbols' own dithering.
    const Dither dither = DitherFor(style.symbols, style.dither);
    const float darkest = set.DarkestTone();
    float ink[kMostParts];
    QRgb cell[kMostParts];
    for (int column = 0; column < columns; ++column) {
        float tone = 0;
        pixels.ForEach(row, column, [&](int part, QRgb rgb) {
            cell[part] = rgb;
            // Each part's ink comes from the table; their sum, divided by the parts below, is the
            // cell's tone.
            tone += ink[part] = inkOf.Of(rgb);
        });
        tone /= float(set.parts());
        // Diffusion shifts every part by the error owed to this cell; Ordered shifts by the
        // pattern's value for this column and row, less 0.5, scaled to a fifth of the darkest
        // tone.
        float shift = dither == Dither::Diffusion ? owed.At(column) : 0.0f;
        if (dither == Dither::Ordered)
            shift = (OrderedThreshold(column, row) - 0.5f) * 0.2f * darkest;
        if (shift != 0)
            for (int part = 0; part < set.parts(); ++part) ink[part] += shift;
        const std::size_t chosen = set.NearestInk(ink);
        text.Add(set.CharacterOf(chosen));
        if (dither == Dither::Diffusion)
            owed.Carry(column, std::clamp(tone + shift, 0.0f, darkest) - set.ToneOf(chosen));
        // With ink weights the colour is the mean under the chosen symbol's ink; shown on its
        // colour, every pixel counts alike.
        if (style.keepsColours)
            colours[column] = CellColour(
                cell, set.parts(), style.cellsOnTheirColour ? nullptr : set.InkWeightsOf(chosen));
    }
}

}  // namespace

std::shared_ptr<const SymbolSet> SymbolSet::OfGlyphs(const std::u32string& characters, int across,
                                                     int down, int pixelsPerPart, bool wholeParts) {
    const std::shared_ptr<const GlyphSet> glyphs = GlyphSet::For(QSize(across, down), characters);
    // Parts are blocks of pixelsPerPart x pixelsPerPart pixels, each the mean of their coverage: 8
    // x 16 pixels at 2 a part give 4 x 8 parts of 4 pixels each. Pixels beyond whole parts are
    // never read.
    const int partsAcross = across / pixelsPerPart, partsDown = down / pixelsPerPart;
    const float perPart = 1.0f / float(pixelsPerPart * pixelsPerPart);
    auto set = std::shared_ptr<SymbolSet>(new SymbolSet(partsAcross, partsDown));
    for (const GlyphBitmap& glyph : glyphs->glyphs()) {
        std::vector<float> ink(std::size_t(partsAcross) * partsDown, 0.0f);
        for (int y = 0; y < partsDown * pixelsPerPart; ++y)
            for (int x = 0; x < partsAcross * pixelsPerPart; ++x)
                ink[std::size_t(y / pixelsPerPart) * partsAcross + x / pixelsPerPart] +=
                    glyph.coverage[std::size_t(y) * across + x] * perPart;
        // Rounded at 0.5 to inked or blank, which lets FindRectangles index the set.
        if (wholeParts)
            for (float& part : ink) part = part > 0.5f ? 1.0f : 0.0f;
        set->Add(glyph.character, std::move(ink));
    }
    // Index must follow the last Add: it builds the tone order, the rectangles and the coarse
    // copies the searches read.
    set->Index();
    return set;
}

SymbolSet SymbolSet::OfPatterns(int across, int down, std::u32string characters) {
    SymbolSet set(across, down);
    // Drawn as parts alone, a pattern and its opposite split a cell alike, so BestSplitOfParts
    // tries only those with part 0 blank.
    set.firstPartIsPaper_ = true;
    const int parts = across * down;
    // One pixel a part: BestSplit then compares parts directly.
    set.cellPixels_ = parts;
    for (int part = 0; part < parts; ++part) set.partPixels_.push_back({{part, 1.0f}});
    for (std::size_t pattern = 0; pattern < characters.size(); ++pattern) {
        std::vector<float> ink(std::size_t(parts), 0.0f);
        // Bit k of the pattern's index inks part k, so characters must be ordered by pattern,
        // pattern 0 first.
        for (int part = 0; part < parts; ++part) ink[std::size_t(part)] = (pattern >> part) & 1;
        set.Add(characters[pattern], std::move(ink));
    }
    set.Index();
    return set;
}

std::shared_ptr<const SymbolSet> SymbolSet::OfPatternsDrawn(int across, int down,
                                                            const std::u32string& characters,
                                                            int cellAcross, int cellDown) {
    // Sets are kept per character string and cell size; one mutex, held through the whole build,
    // lets a key be built only once.
    static std::mutex mutex;
    static std::map<std::tuple<std::u32string, int, int>, std::shared_ptr<const SymbolSet>> kept;
    const auto key = std::make_tuple(characters, cellAcross, cellDown);
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    auto set = std::make_shared<SymbolSet>(OfPatterns(across, down, characters));
    // Where a pattern and its opposite differ as drawn, each is a split of its own.
    set->firstPartIsPaper_ = false;
    // The drawn cell's pixels outnumber the parts, so BestSplit turns to BestPatternSplit.
    set->cellPixels_ = cellAcross * cellDown;
    for (int part = 0; part < set->parts(); ++part) {
        // The character inking only this part sits at index 1 << part; its coverage at the cell's
        // size gives the part's own pixels and weights.
        const char32_t alone = characters[std::size_t(1) << part];
        const std::shared_ptr<const GlyphSet> drawn =
            GlyphSet::For(QSize(cellAcross, cellDown), std::u32string(1, alone));
        std::vector<PartPixel>& pixels = set->partPixels_[std::size_t(part)];
        pixels.clear();
        // A part whose character draws nothing keeps no pixels and adds nothing to any pattern's
        // sums.
        if (drawn->glyphs().empty()) continue;
        const std::vector<float>& coverage = drawn->glyphs().front().coverage;
        for (int pixel = 0; pixel < int(coverage.size()); ++pixel)
            if (coverage[std::size_t(pixel)] > 0)
                pixels.push_back({pixel, coverage[std::size_t(pixel)]});
    }
    // At 8 kept sets the cache is emptied whole; sets already handed out live on through their
    // shared_ptr.
    if (kept.size() >= 8) kept.clear();
    kept.emplace(key, set);
    return set;
}

void SymbolSet::Add(char32_t character, std::vector<float> ink) {
    // Parts rounded up to a multiple of kLanes: 4 give 8, 9 give 16. Each symbol takes stride_
    // floats of ink_, zero past its parts, so lane loops add nothing there.
    stride_ = (std::size_t(parts()) + kLanes - 1) / kLanes * kLanes;
    characters_ += character;
    ink.resize(stride_, 0.0f);
    // Tone is the mean ink; squares is Sum(c^2) for the costs, spread Sum((c - tone)^2) for the
    // splits.
    const float tone = Sum(ink.data(), parts()) / float(parts());
    float squares = 0, spread = 0;
    for (int part = 0; part < parts(); ++part) {
        squares += ink[std::size_t(part)] * ink[std::size_t(part)];
        spread += (ink[std::size_t(part)] - tone) * (ink[std::size_t(part)] - tone);
    }
    // Weights of 0 to 255 per part (not per stride) colour a cell by what lies under the symbol's
    // ink.
    for (int part = 0; part < parts(); ++part)
        inkWeights_.push_back(
            std::uint8_t(std::lround(255 * std::clamp(ink[std::size_t(part)], 0.0f, 1.0f))));
    ink_.insert(ink_.end(), ink.begin(), ink.end());
    tones_.push_back(tone);
    squares_.push_back(squares);
    spreads_.push_back(spread);
}

void SymbolSet::Index() {
    // Symbols ordered by tone, stably, so equal tones keep the order they were added in.
    byTone_.resize(size());
    std::iota(byTone_.begin(), byTone_.end(), std::size_t(0));
    std::stable_sort(byTone_.begin(), byTone_.end(),
                     [&](std::size_t a, std::size_t b) { return tones_[a] < tones_[b]; });
    sortedTones_.clear();
    for (const std::size_t symbol : byTone_) sortedTones_.push_back(tones_[symbol]);
    const float darkest = sortedTones_.empty() ? 0.0f : sortedTones_.back();
    // The highest tone, or 1 for an empty or inkless set, so it is never zero.
    darkest_ = darkest > 0 ? darkest : 1.0f;
    FindRectangles();
    coarseInk_.clear();
    coarseSquares_.clear();
    // Coarse copies exist only for even grids of at least 32 parts: 8 x 16 = 128 parts give 32
    // coarse means, stride 32. Blocks' 4 parts get none, and NearestInk skips the coarse test.
    if (across_ % 2 != 0 || down_ % 2 != 0 || parts() < 32) return;
    const int coarse = parts() / 4;
    coarseStride_ = (std::size_t(coarse) + kLanes - 1) / kLanes * kLanes;
    coarseInk_.assign(size() * coarseStride_, 0.0f);
    for (std::size_t symbol = 0; symbol < size(); ++symbol) {
        float* squares = &coarseInk_[symbol * coarseStride_];
        CoarseMeans(InkOf(symbol), squares);
        float sum = 0;
        for (int k = 0; k < coarse; ++k) sum += squares[k] * squares[k];
        coarseSquares_.push_back(sum);
    }
}

void SymbolSet::FindRectangles() {
    constexpr std::size_t kMostRectangles = 4;
    rectangles_.clear();
    // Built aside and stored only once every symbol fits.
    std::vector<std::vector<Rectangle>> found(size());
    for (std::size_t symbol = 0; symbol < size(); ++symbol) {
        const float* ink = InkOf(symbol);
        std::vector<Rectangle>& rectangles = found[symbol];
        // Runs of ink along each row, a run joined to the rectangle above of the same span.
        for (int y = 0; y < down_; ++y)
            for (int x = 0; x < across_;) {
                const float value = ink[y * across_ + x];
                // A part neither blank nor fully inked means the set is not of whole parts:
                // rectangles_ stays empty and NearestInk searches in full.
                if (value != 0.0f && value != 1.0f) return;  // not whole parts
                if (value == 0.0f) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < across_ && ink[y * across_ + end] == 1.0f) ++end;
                // A run continues a rectangle only with the same left and right where that
                // rectangle ends at the row above; otherwise it starts a new one.
                auto above = std::find_if(rectangles.begin(), rectangles.end(), [&](const auto& r) {
                    return r.left == x && r.right == end && r.bottom == y;
                });
                if (above != rectangles.end())
                    above->bottom = y + 1;
                else
                    rectangles.push_back({x, y, end, y + 1});
                // A symbol needing more than four rectangles also leaves rectangles_ empty for
                // every symbol.
                if (rectangles.size() > kMostRectangles) return;
                x = end;
            }
    }
    rectangles_ = std::move(found);
}

std::size_t SymbolSet::NearestInkByRectangles(const float* cell) const {
    // The cell's ink summed over every rectangle from its top left corner.
    float sums[(kMostParts / 8 + 1) * 9];
    // A summed-area table with a zero first row and column: entry (y + 1, x + 1) holds the ink of
    // every part at or above row y and at or left of column x.
    const int width = across_ + 1;
    std::fill(sums, sums + width, 0.0f);
    for (int y = 0; y < down_; ++y) {
        sums[(y + 1) * width] = 0;
        float row = 0;
        for (int x = 0; x < across_; ++x) {
            row += cell[y * across_ + x];
            sums[(y + 1) * width + x + 1] = sums[y * width + x + 1] + row;
        }
    }
    // Four corners give any rectangle's ink at once.
    auto inside = [&](const Rectangle& r) {
        return sums[r.bottom * width + r.right] - sums[r.top * width + r.right] -
               sums[r.bottom * width + r.left] + sums[r.top * width + r.left];
    };
    // Sum((x - c)^2) less Sum(x^2): c is 1 on the symbol's parts and 0 elsewhere.
    std::size_t best = 0;
    float bestCost = std::numeric_limits<float>::max();
    for (std::size_t symbol = 0; symbol < size(); ++symbol) {
        float inked = 0;
        for (const Rectangle& r : rectangles_[symbol]) inked += inside(r);
        // With c 0 or 1, Sum(c^2) is squares_ and Sum(x c) the ink inside the rectangles. A 2 x 2
        // cell of ink 1, 1, 0, 0 costs 2 - 2 x 2 = -2 against its top half and 0 against blank.
        const float cost = squares_[symbol] - 2 * inked;
        // Strictly less: among equal costs the lowest index stays.
        if (cost < bestCost) {
            bestCost = cost;
            best = symbol;
        }
    }
    return best;
}

void SymbolSet::CoarseMeans(const float* fine, float* coarse) const {
    // Needs across_ and down_ even, which Index checks: each coarse value is a 2 x 2 block's mean,
    // stored at half the width.
    const int half = across_ / 2;
    for (int y = 0; y < down_; y += 2)
        for (int x = 0; x < across_; x += 2) {
            const float* top = fine + std::ptrdiff_t(y) * across_ + x;
            coarse[(y / 2) * half + x / 2] =
                (top[0] + top[1] + top[across_] + top[across_ + 1]) / 4;
        }
}

// The comparisons' inner loops, where the processor has wider vectors, use them.
#define GLYPHCASTER_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

GLYPHCASTER_WIDE_VECTORS
float SymbolSet::CoarseCost(std::size_t symbol, const float* coarse, float coarseSquares) const {
    const float* ink = &coarseInk_[symbol * coarseStride_];
    float lanes[kLanes] = {};
    // Eight independent running sums, one per lane, added together once at the end.
    for (std::size_t k = 0; k < coarseStride_; k += kLanes)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            lanes[lane] += coarse[k + lane] * ink[k + lane];
    return coarseSquares - 2 * std::accumulate(lanes, lanes + kLanes, 0.0f) +
           coarseSquares_[symbol];
}

GLYPHCASTER_WIDE_VECTORS
float SymbolSet::FineCost(std::size_t symbol, const float* cell) const {
    const float* symbolInk = InkOf(symbol);
    float lanes[kLanes] = {};
    for (std::size_t k = 0; k < stride_; k += kLanes)
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            lanes[lane] += cell[k + lane] * symbolInk[k + lane];
    return squares_[symbol] - 2 * std::accumulate(lanes, lanes + kLanes, 0.0f);
}

std::size_t SymbolSet::NearestInk(const float* ink) const {
    const int count = parts();
    alignas(32) float cell[kMostParts];
    std::copy(ink, ink + count, cell);
    std::fill(cell + count, cell + stride_, 0.0f);  // the lanes past the parts
    const float tone = Sum(cell, count) / float(count);
    // Sets of whole parts at most 8 across take the rectangle search, which tries every symbol.
    if (!rectangles_.empty() && across_ <= 8) return NearestInkByRectangles(cell);
    float cellSquares = 0;
    for (int part = 0; part < count; ++part) cellSquares += cell[part] * cell[part];
    alignas(32) float coarse[kMostParts / 4];
    float coarseSquares = 0;
    if (!coarseInk_.empty()) {
        // The coarse lanes past count / 4 are cleared so CoarseCost reads zeros there.
        std::fill(coarse + count / 4, coarse + coarseStride_, 0.0f);
        CoarseMeans(cell, coarse);
        for (int k = 0; k < count / 4; ++k) coarseSquares += coarse[k] * coarse[k];
    }
    std::size_t best = 0;
    float bestCost = std::numeric_limits<float>::max();
    const float margin = 1e-3f * float(count);  // for rounding: a tie is still tried
    // Sum((x - c)^2) = Sum(x^2) - 2 Sum(x c) + Sum(c^2); the first term is the same for all.
    auto trySymbol = [&](std::size_t rank) {
        const std::size_t symbol = byTone_[rank];
        // A 2 x 2 block's squared differences are at least 4 times those of its means, so this is
        // a lower bound on FineCost; a symbol bound above the best plus the margin is skipped.
        if (!coarseInk_.empty() &&
            4 * CoarseCost(symbol, coarse, coarseSquares) - cellSquares > bestCost + margin)
            return;
        const float cost = FineCost(symbol, cell);
        // Ties go to the lower index, so the result does not depend on which side the search
        // reached first.
        if (cost < bestCost || (cost == bestCost && symbol < best)) {
            bestCost = cost;
            best = symbol;
        }
    };
    // No symbol whose tone is d from the cell's is nearer than parts x d^2 (what its mean alone
    // leaves): the search goes outwards from the cell's tone and stops there.
    const auto start =
        std::lower_bound(sortedTones_.begin(), sortedTones_.end(), tone) - sortedTones_.begin();
    // A cell tone of 0.3 over sorted tones 0, 0.25 and 0.5 starts at 0.5; 0.25 (gap 0.05) is tried
    // first, then 0.5 (gap 0.2), then 0 (gap 0.3).
    std::ptrdiff_t up = start, down = start - 1;
    const std::ptrdiff_t symbols = std::ptrdiff_t(size());
    while (up < symbols || down >= 0) {
        const float upGap = up < symbols ? sortedTones_[std::size_t(up)] - tone : 1e9f;
        const float downGap = down >= 0 ? tone - sortedTones_[std::size_t(down)] : 1e9f;
        const bool goUp = upGap <= downGap;
        const float gap = goUp ? upGap : downGap;
        // The full cost is FineCost + cellSquares; the side taken has the smaller gap, so every
        // symbol left is at least this far off.
        if (float(count) * gap * gap > bestCost + cellSquares) break;
        trySymbol(std::size_t(goUp ? up++ : down--));
    }
    return best;
}

GLYPHCASTER_WIDE_VECTORS
SymbolSet::Split SymbolSet::BestSplitOfParts(const QRgb* colours) const {
    const int count = parts();
    alignas(32) float centred[3][kMostParts];
    // Lanes past the parts are zero so the lane loops read nothing there.
    for (auto& channel : centred) std::fill(channel + count, channel + stride_, 0.0f);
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
    // Until a split gains enough: symbol 0 with ink and paper both the cell's mean.
    Split split{0, ColourOf(mean), ColourOf(mean)};
    // The floor to beat is kLeastGain of the cell's scale, or kLeastGain itself for a cell nearly
    // flat.
    float bestGain = kLeastGain * std::max(scale, 1.0f);
    std::array<float, 3> bestSums{};
    for (std::size_t symbol = 0; symbol < size(); ++symbol) {
        // Symbols with no spread (blank or fully inked) cannot split a cell; where the first part
        // is paper, odd indices (part 0 inked) are skipped.
        if (spreads_[symbol] <= 1e-6f || (firstPartIsPaper_ && (symbol & 1))) continue;
        const float* ink = InkOf(symbol);
        float sums[3] = {};
        for (int c = 0; c < 3; ++c) {
            float lanes[kLanes] = {};
            for (std::size_t k = 0; k < stride_; k += kLanes)
                for (std::size_t lane = 0; lane < kLanes; ++lane)
                    lanes[lane] += centred[c][k + lane] * ink[k + lane];
            // The channel's covariance with the coverage: colours centred on their mean, summed
            // under the ink.
            sums[c] = std::accumulate(lanes, lanes + kLanes, 0.0f);
        }
        // What a least-squares fit removes: covariance^2 / spread over the channels. Red 200 and
        // 100 under coverage 1 and 0 give 50^2 / 0.5 = 5000, the cell's whole scale.
        const float gain =
            (sums[0] * sums[0] + sums[1] * sums[1] + sums[2] * sums[2]) / spreads_[symbol];
        if (gain > bestGain) {
            bestGain = gain;
            split.symbol = symbol;
            bestSums = {sums[0], sums[1], sums[2]};
        }
    }
    // Symbol 0 kept with no spread: ink and paper stay the mean.
    if (spreads_.empty() || spreads_[split.symbol] <= 1e-6f) return split;
    // A total of 1 with the tone as weight gives the mean coverage, the parts counting alike.
    FitInkAndPaper(split, mean, bestSums, spreads_[split.symbol], tones_[split.symbol], 1.0f);
    return split;
}

SymbolSet::Split SymbolSet::BestSplit(const QRgb* colours) const {
    // A cell of more pixels than parts is split pixel by pixel; otherwise one pixel stands for
    // each part.
    if (cellPixels_ > parts()) return BestPatternSplit(colours);
    return BestSplitOfParts(colours);
}

std::optional<ColouredText> DrawSplitCells(const QImage& picture, int across, int down,
                                           const SymbolSet& set, const RenderHooks& hooks) {
    const QImage rgb = cells::Rgb(picture);
    // Whole cells only: pixels past the last full column or row of cells are not drawn.
    const int columns = rgb.width() / across, rows = rgb.height() / down;
    ColouredText art{QByteArray(), CellColours(columns, rows), CellColours(columns, rows)};
    // Room for 3 bytes a character (the UTF-8 length of characters up to U+FFFF) plus 2 a row and
    // 2 at the end.
    cells::Rows text(qsizetype(rows) * (columns * 3 + 2) + 2);
    QRgb colours[kMostParts];
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        // Both colour images are written one row and one column in from their corner.
        QRgb* fronts = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        QRgb* backs = reinterpret_cast<QRgb*>(art.backgrounds.scanLine(row + 1)) + 1;
        for (int column = 0; column < columns; ++column) {
            // The cell's across x down pixels go row by row into colours, the order parts and
            // drawn pixels are numbered in; at most kMostParts fit.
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
    // One pixel a part, no row or column skipped.
    const CellGrid grid{set.across(), set.down(), false, set.across()};
    const int columns = rgb.width() / grid.across, rows = rgb.height() / grid.down;
    // Built once for the picture and style, it gives the ink each pixel stands for.
    const InkTable inkOf = InkTable::For(rgb, style);
    const CellPixels pixels(rgb, grid);
    OwedTone owed(columns, rows);
    ColouredText art{QByteArray(), CellColours(columns, rows), QImage()};
    // Room for one byte a character plus 2 a row and 2 at the end.
    cells::Rows text(qsizetype(rows) * (columns + 2) + 2);
    for (int row = 0; row < rows; ++row) {
        if (cells::Cancelled(hooks)) return std::nullopt;
        QRgb* colours = reinterpret_cast<QRgb*>(art.picture.scanLine(row + 1)) + 1;
        DrawOneColourRow(pixels, row, columns, set, inkOf, style, owed, text, colours);
        // Brings the error owed below into place before the next row is drawn.
        owed.NextRow();
        text.EndRow();
        cells::RowDone(hooks, row + 1, rows);
    }
    art.text = text.Finish();
    return art;
}

// Patterns drawn finer: each part's pixels are its own, so a pattern's sums over the cell are
// the sums of its parts', and every pattern is tried from eight sums a part.
namespace {
// The mean colour of some pixels, and the sum of their squared differences from it.
float MeanAndScatter(const QRgb* colours, int pixels, std::array<float, 3>& mean) {
    // The mean is written to mean; the scatter sums squared differences over all three channels.
    mean = {};
    for (int pixel = 0; pixel < pixels; ++pixel) {
        const std::array<float, 3> channels = Channels(colours[pixel]);
        for (std::size_t c = 0; c < 3; ++c) mean[c] += channels[c];
    }
    float scatter = 0;
    for (std::size_t c = 0; c < 3; ++c) mean[c] /= float(pixels);
    for (int pixel = 0; pixel < pixels; ++pixel) {
        const std::array<float, 3> channels = Channels(colours[pixel]);
        for (std::size_t c = 0; c < 3; ++c)
            scatter += (channels[c] - mean[c]) * (channels[c] - mean[c]);
    }
    return scatter;
}
}  // namespace

SymbolSet::Split SymbolSet::BestPatternSplit(const QRgb* colours) const {
    // A pattern covers each pixel with the weight of the inked part owning it and 0 elsewhere, so
    // its sums are its inked parts' totals.
    const int pixels = cellPixels_;
    std::array<float, 3> mean;
    const float scale = MeanAndScatter(colours, pixels, mean);
    // Each part's weighted sums: of the colours less their mean, of the weights, of their squares.
    struct PartSums {
        std::array<float, 3> colour{};
        float weight = 0, squares = 0;
    };
    // Per part: Sum(w (x - mean)) per channel, Sum(w) and Sum(w^2), gathered once and reused for
    // every pattern.
    std::vector<PartSums> sums(static_cast<std::size_t>(parts()));
    for (int part = 0; part < parts(); ++part)
        for (const PartPixel& at : PixelsOf(part)) {
            const std::array<float, 3> channels = Channels(colours[at.pixel]);
            PartSums& sum = sums[std::size_t(part)];
            for (std::size_t c = 0; c < 3; ++c)
                sum.colour[c] += at.weight * (channels[c] - mean[c]);
            sum.weight += at.weight;
            sum.squares += at.weight * at.weight;
        }
    Split split{0, ColourOf(mean), ColourOf(mean)};
    float bestGain = kLeastGain * std::max(scale, 1.0f);
    std::array<float, 3> bestColour{};
    float bestSpread = 0, bestWeight = 0;
    for (std::size_t pattern = 0; pattern < size(); ++pattern) {
        PartSums total;
        for (int part = 0; part < parts(); ++part) {
            if (!((pattern >> part) & 1)) continue;
            const PartSums& sum = sums[std::size_t(part)];
            for (std::size_t c = 0; c < 3; ++c) total.colour[c] += sum.colour[c];
            total.weight += sum.weight;
            total.squares += sum.squares;
        }
        // The coverage's spread over the whole cell, uncovered pixels counting 0: Sum(w^2) - (Sum
        // w)^2 / pixels. One pixel of weight 1 in a cell of 4 gives 1 - 1/4 = 0.75.
        const float spread = total.squares - total.weight * total.weight / float(pixels);
        if (spread <= 1e-6f) continue;
        const float gain = (total.colour[0] * total.colour[0] + total.colour[1] * total.colour[1] +
                            total.colour[2] * total.colour[2]) /
                           spread;
        if (gain > bestGain) {
            bestGain = gain;
            split.symbol = pattern;
            bestColour = total.colour;
            bestSpread = spread;
            bestWeight = total.weight;
        }
    }
    // Only a pattern that beat the floor sets bestSpread; otherwise symbol 0 keeps the mean
    // colour.
    if (bestSpread > 0)
        FitInkAndPaper(split, mean, bestColour, bestSpread, bestWeight, float(pixels));
    return split;
}

}  // namespace glyphcaster
