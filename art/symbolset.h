#pragma once

// The characters a way of drawing chooses from, each as the share of ink it puts on each part of
// a character cell, and the choice of the one that draws a cell best: in one colour, the ink
// nearest the cell's; in two colours, the split of the cell into ink and paper that its tones
// follow best. One matcher for any set: glyphs of the font, blocks, braille.
#include <QImage>
#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

class SymbolSet {
public:
    // Glyphs of the monospace font drawn in cells of across x down pixels, averaged over squares
    // of pixelsPerPart each way: the set's parts are (across / pixelsPerPart) x
    // (down / pixelsPerPart). With wholeParts, a part is inked or not (more than half its pixel
    // inked): splits in two colours then give the ink the colour of the pixels under it, not a
    // stronger one that a glyph's faint edges would ask for. Characters the fonts lack are left
    // out. Throws Failure when the font cannot be read.
    static std::shared_ptr<const SymbolSet> OfGlyphs(const std::u32string& characters, int across,
                                                     int down, int pixelsPerPart,
                                                     bool wholeParts = false);
    // Every pattern of whole parts of an across x down grid, pattern p inking part k where bit k
    // (row by row) is set, drawn as characters[p]; 2^(across x down) characters. A pattern and
    // its opposite split a cell alike: in two colours the one that leaves the first part paper
    // is drawn.
    static SymbolSet OfPatterns(int across, int down, std::u32string characters);
    // The same patterns drawn in cells of cellAcross x cellDown pixels, each part covering the
    // pixels its character alone inks (a braille dot is a disc in its place), so that a cell is
    // matched pixel for pixel. Kept for the next picture. Throws Failure when the font cannot be
    // read.
    static std::shared_ptr<const SymbolSet> OfPatternsDrawn(int across, int down,
                                                            const std::u32string& characters,
                                                            int cellAcross, int cellDown);

    struct PartPixel {
        int pixel;
        float weight;
    };
    // The pixels of a cell (row by row) a part covers, each with the share it covers; for
    // patterns not drawn finer, the part's own pixel.
    const std::vector<PartPixel>& PixelsOf(int part) const {
        return partPixels_[std::size_t(part)];
    }
    // The pixels a cell holds: its parts, or those of a cell drawn finer.
    int cellPixels() const { return cellPixels_; }

    int across() const { return across_; }
    int down() const { return down_; }
    int parts() const { return across_ * down_; }
    std::size_t size() const { return characters_.size(); }
    bool empty() const { return characters_.empty(); }
    char32_t CharacterOf(std::size_t symbol) const { return characters_[symbol]; }
    // The symbol's ink on each part, row by row (0 paper to 1 ink), and its mean.
    const float* InkOf(std::size_t symbol) const { return &ink_[symbol * stride_]; }
    float ToneOf(std::size_t symbol) const { return tones_[symbol]; }
    // The symbol's ink on each part as a share of 255.
    const std::uint8_t* InkWeightsOf(std::size_t symbol) const {
        return &inkWeights_[symbol * std::size_t(parts())];
    }
    float DarkestTone() const { return darkest_; }

    // The symbol whose ink differs least from the cell's (parts() values, 0 to 1), part for
    // part: the sum of the squared differences. Ties go to the symbol first in the set.
    std::size_t NearestInk(const float* ink) const;
    // The symbol that splits the cell (cellPixels() colours) best into two colours, each part drawn
    // as its ink's share of one colour and the rest of the other, each colour the one that fits
    // best: the least sum of squared differences of red, green and blue. Symbols of one tone
    // (blank, full) leave the cell one colour, its mean. Ties go to the symbol first in the set.
    struct Split {
        std::size_t symbol = 0;
        QRgb ink = 0, paper = 0;
    };
    Split BestSplit(const QRgb* colours) const;

private:
    SymbolSet(int across, int down) : across_(across), down_(down) {}
    void Add(char32_t character, std::vector<float> ink);
    void Index();

    Split BestPatternSplit(const QRgb* colours) const;
    // BestSplit's work, built for more than one processor: only this file calls it, as a
    // compiler emits such a function's chooser only where it is defined.
    Split BestSplitOfParts(const QRgb* colours) const;

    int across_, down_;
    bool firstPartIsPaper_ = false;  // in splits
    // Patterns only: where each part lies in a cell, and the cell's pixels.
    std::vector<std::vector<PartPixel>> partPixels_;
    int cellPixels_ = 0;
    std::size_t stride_ = 0;  // parts padded to whole lanes, for the comparisons' sake
    std::u32string characters_;
    std::vector<float> ink_;                // stride_ values per symbol, zeros after parts()
    std::vector<std::uint8_t> inkWeights_;  // parts() values per symbol
    std::vector<float> tones_, squares_, spreads_;
    // The symbols in the order of their tones, for a search that starts at the cell's tone and
    // stops where no symbol further off can be nearer.
    std::vector<std::size_t> byTone_;
    std::vector<float> sortedTones_;
    // Each symbol's ink in squares of 2 x 2 parts, where the grid has them: a cell's distance
    // from a symbol is at least four times their squares' distance, so most symbols are left
    // out after a comparison a quarter the size.
    std::vector<float> coarseInk_, coarseSquares_;
    std::size_t coarseStride_ = 0;
    // Where every symbol inks whole parts in a few rectangles (block elements), each symbol's
    // rectangles: a cell's distance from it is then read off the sums of the cell's ink.
    struct Rectangle {
        int left, top, right, bottom;  // parts, right and bottom past the last
    };
    std::vector<std::vector<Rectangle>> rectangles_;
    void FindRectangles();
    std::size_t NearestInkByRectangles(const float* cell) const;
    void CoarseMeans(const float* fine, float* coarse) const;
    float CoarseCost(std::size_t symbol, const float* coarse, float coarseSquares) const;
    // Sum(c^2) - 2 Sum(x c): a cell's squared distance from the symbol, less the cell's own
    // Sum(x^2).
    float FineCost(std::size_t symbol, const float* cell) const;
    float darkest_ = 1.0f;
};

// Art of two colours per cell from a picture of grid.across x grid.down pixels per cell (one
// pixel a part of the set): each cell drawn as the set's best split of it (BestSplit), its ink's
// colour in front, its paper's behind. Empty when cancelled.
std::optional<ColouredText> DrawSplitCells(const QImage& picture, int across, int down,
                                           const SymbolSet& set, const RenderHooks& hooks);

// Art of one colour from a picture of the set's parts per cell (one pixel a part): each cell the
// symbol whose ink is nearest the cell's (NearestInk), the picture's tones taken as the style
// says (InkTable::For); dithered as the style asks, a cell's tone carried on to its
// neighbours or patterned. Each cell coloured as the pixels under its ink. Empty when cancelled.
std::optional<ColouredText> DrawNearestInkCells(const QImage& picture, const DrawingStyle& style,
                                                const RenderHooks& hooks, const SymbolSet& set);

}  // namespace glyphcaster
