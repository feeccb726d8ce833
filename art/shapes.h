#pragma once

// Art of characters chosen by their shape: for each cell, the character of a set whose drawn
// pixels best match the cell's pixels.
#include <optional>

#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

// The picture holds the style's grid of pixels per cell. The set is printable ASCII, or the
// ramp's characters (read once, before the first row); characters the fonts lack are left out.
// In one colour each cell takes the character whose ink, as the font draws it, differs least from
// the cell's ink pixel for pixel (the picture's tones fitted as the way's ToneFit says, unless the
// user adjusted them); in two colours the character whose split of the cell into ink and paper,
// each in the colour that fits it, differs least from the cell's colours. Throws Failure when the
// ramp is empty or none of its characters is in the fonts.
std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks);

}  // namespace glyphcaster
