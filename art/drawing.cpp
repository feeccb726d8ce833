// Art drawn in the chosen way.
#include "art/drawing.h"

#include "art/mosaic.h"
#include "art/shapes.h"

namespace glyphcaster {

std::optional<ColouredText> DrawArt(const QImage& picture, const DrawingStyle& style,
                                    const RenderHooks& hooks) {
    // Each way's drawing; a way added without one fails the build here.
    switch (style.symbols) {
        case Symbols::Ramp:
            return DrawRamp(picture, style, hooks);
        case Symbols::Shapes:
            return DrawShapes(picture, style, hooks);
        case Symbols::Blocks:
        case Symbols::Braille:
            return DrawPatterns(picture, style, hooks);
    }
    return std::nullopt;
}

}  // namespace glyphcaster
