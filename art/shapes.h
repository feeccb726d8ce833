#pragma once

// Art of characters chosen by their shape: for each cell, the character of a set whose drawn
// shape and tone are nearest the cell's pixels, as a viewer sees both a little blurred.
#include <optional>
#include <vector>

#include "art/glyphs.h"
#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

// The picture holds CellGridOf(Shapes) pixels per cell. The set is printable ASCII, or the
// ramp's characters (read once, before the first row); characters the fonts lack are left out.
// Throws Failure when the ramp is empty or none of its characters is in the fonts.
std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks);

// A cell's ink at its grid's resolution (row by row), blurred a little each way, so that a
// stroke a part off still matches: what shapes are compared by.
void BlurForShapes(float* ink, int across, int down);

// The glyphs of a set as shapes are compared: each drawn in a cell twice the grid's size each
// way (as a font of 8 pixels' advance draws it), averaged down to the grid, blurred.
class ShapeMatcher {
public:
    ShapeMatcher(std::shared_ptr<const GlyphSet> glyphs, int across, int down);
    int size() const { return across_ * down_; }
    // The glyph nearest a cell whose blurred ink is `shape` (size() values, contrast as drawn)
    // and whose tone should be `tone` (in the set's range): the sum of the squared differences
    // of their shapes (each less its mean) and, `toneWeight` times, of their tones, one for each
    // part. Its index in the set's glyphs.
    std::size_t Nearest(const float* shape, float tone) const;
    const GlyphSet& glyphs() const { return *glyphs_; }
    // The glyph's ink at the grid's resolution, not blurred; its mean.
    const float* InkOf(std::size_t glyph) const { return &ink_[glyph * std::size_t(size())]; }
    float ToneOf(std::size_t glyph) const { return tones_[glyph]; }
    float DarkestTone() const { return darkest_; }

private:
    std::shared_ptr<const GlyphSet> glyphs_;
    int across_, down_;
    std::vector<float> ink_, features_, tones_;  // features_: each glyph's, less its mean
    std::size_t stride_ = 0;                     // of features_
    // The glyphs in the order of their features' means, for a search that starts at the cell's
    // tone and stops where no glyph further off can be nearer.
    std::vector<std::size_t> byMean_;
    std::vector<float> means_;
    float darkest_ = 1.0f;
};

}  // namespace glyphcaster
