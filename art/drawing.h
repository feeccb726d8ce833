#pragma once

// Art drawn in the chosen way: the one door to the ways of drawing.
#include <optional>

#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

// Draws a picture that holds CellGridOf(style's symbols) pixels per cell; empty when cancelled.
// Throws Failure.
std::optional<ColouredText> DrawArt(const QImage& picture, const DrawingStyle& style,
                                    const RenderHooks& hooks);

}  // namespace glyphcaster
