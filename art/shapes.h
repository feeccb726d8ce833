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
// ramp's characters (read once, before the first row); characters the font lacks are left out.
// Throws Failure when the ramp is empty or none of its characters is in the font.
std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks);

// What shapes are compared by: a cell's ink (its grid's pixels, row by row) averaged over 2 x 2
// pixels and blurred a little, so that a stroke one pixel off still matches.
class ShapeFeatures {
public:
    explicit ShapeFeatures(QSize cell);
    int size() const { return int(std::size_t(across_) * down_); }
    void Of(const float* ink, float* features) const;

private:
    QSize cell_;
    int across_, down_;
};

// The glyph of the set nearest the ink of one cell (its grid's pixels, row by row), by
// ShapeFeatures; its index in the set's glyphs.
class ShapeMatcher {
public:
    explicit ShapeMatcher(std::shared_ptr<const GlyphSet> glyphs);
    std::size_t Nearest(const float* ink) const;
    const GlyphSet& glyphs() const { return *glyphs_; }
    // The glyph's mean ink over its cell.
    float ToneOf(std::size_t glyph) const { return tones_[glyph]; }
    float DarkestTone() const;

private:
    std::shared_ptr<const GlyphSet> glyphs_;
    ShapeFeatures features_;
    std::vector<float> glyphFeatures_;  // each glyph's, one after another
    std::vector<float> tones_;
};

}  // namespace glyphcaster
