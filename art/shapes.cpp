// Art of characters chosen by their shape.
#include "art/shapes.h"

#include <algorithm>

#include "art/glyphs.h"
#include "art/symbolset.h"
#include "common/failure.h"

namespace glyphcaster {

namespace {
// The glyphs' advance: the font's cell is 8 pixels wide, as the quality bench draws it.
constexpr int kGlyphWidth = 8;

// Printable ASCII for the ASCII set; otherwise the ramp is read once, and a missing ramp callback
// counts as empty, which throws Failure.
std::u32string SetOf(const DrawingStyle& style, const RenderHooks& hooks) {
    if (style.shapeSet == ShapeSet::Ascii) return PrintableAscii();
    const QString ramp = hooks.ramp ? hooks.ramp() : QString();
    if (ramp.isEmpty()) throw Failure(QStringLiteral("The character ramp is empty."));
    return ramp.toStdU32String();
}

}  // namespace

std::optional<ColouredText> DrawShapes(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks) {
    const QImage& rgb = picture;
    const CellGrid grid = GridOf(style);
    // Pixels per part are the 8-pixel glyph width divided by the parts across, at least 1. For
    // example, 2 across gives 4, so glyphs are drawn 2 × 4 = 8 pixels wide.
    const int pixelsPerPart = std::max(1, kGlyphWidth / grid.across);
    const std::shared_ptr<const SymbolSet> set =
        SymbolSet::OfGlyphs(SetOf(style, hooks), grid.across * pixelsPerPart,
                            grid.down * pixelsPerPart, pixelsPerPart, style.twoColours);
    // An empty set means none of the characters was kept, so the drawing stops before any cell is
    // matched.
    if (set->empty())
        throw Failure(QStringLiteral("The fonts have none of the ramp's characters."));
    if (style.twoColours) return DrawSplitCells(rgb, grid.across, grid.down, *set, hooks);
    return DrawNearestInkCells(rgb, style, hooks, *set);
}

}  // namespace glyphcaster
