// Art drawn in the chosen way.
#include "art/drawing.h"

namespace glyphcaster {

std::optional<ColouredText> DrawArt(const QImage& picture, const DrawingStyle& style,
                                    const RenderHooks& hooks) {
    return FactsOf(style.symbols).draw(picture, style, hooks);
}

}  // namespace glyphcaster
