// Tests of the ways of drawing from several pixels per character: dithering, braille's dots,
// blocks' quadrants and colours, and shapes chosen by their look.
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <numeric>

#include "art/dither.h"
#include "art/drawing.h"
#include "art/mosaic.h"
#include "art/shapes.h"
#include "common/failure.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

using testing::Grey;
using testing::MakePicture;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);

ColouredText Draw(const QImage& picture, Symbols symbols, Dither dither = Dither::None,
                  bool twoColours = false, const QString& ramp = QStringLiteral(" .:+H#W@")) {
    DrawingStyle style;
    style.symbols = symbols;
    style.dither = dither;
    style.twoColours = twoColours;
    RenderHooks hooks;
    hooks.ramp = [ramp] { return ramp; };
    return DrawArt(picture, style, hooks).value();
}

QList<uint> FirstRow(const ColouredText& art) {
    return QString::fromUtf8(art.text.left(art.text.indexOf('\r'))).toUcs4();
}

// A picture of white with the listed pixels black.
QImage Drawn(int width, int height, std::initializer_list<QPoint> black) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kWhite);
    for (const QPoint& at : black) picture.setPixel(at, kBlack);
    return picture;
}

// The 8 x 8 pattern's thresholds are each of the 64 steps once, in Bayer's order: its first row
// 0 32 8 40 2 34 10 42, its second 48 16 56 24 50 18 58 26.
TEST(Dithering, TheOrderedPatternIsBayers) {
    const int firstRows[2][8] = {{0, 32, 8, 40, 2, 34, 10, 42}, {48, 16, 56, 24, 50, 18, 58, 26}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(OrderedThreshold(x, y), (firstRows[y][x] + 0.5f) / 64) << x << "," << y;
    QSet<int> steps;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) steps << int(OrderedThreshold(x, y) * 64);
    EXPECT_EQ(steps.size(), 64);
}

// Dithering keeps an area's tone: the levels add up to the values within half a level (the
// last place's error, which has no neighbour left), at the field's edges too, in fields of one
// row, one column and more, for two levels and for a ramp's eight.
TEST(Dithering, TheErrorStaysInsideTheField) {
    const struct {
        int width, height;
        float value;
        int highest;
    } fields[] = {
        {1, 10, 0.3f, 1},   {10, 1, 0.3f, 1}, {7, 5, 0.5f, 1},
        {64, 64, 0.25f, 1}, {13, 9, 2.3f, 7}, {3, 31, 6.9f, 7},
    };
    for (const auto& field : fields) {
        const std::vector<float> values(std::size_t(field.width) * field.height, field.value);
        for (const Dither dither : {Dither::Diffusion}) {
            const std::vector<std::uint8_t> levels =
                DitheredLevels(values, field.width, field.height, field.highest, dither);
            const double sum = std::accumulate(levels.begin(), levels.end(), 0.0);
            EXPECT_NEAR(sum, double(field.value) * values.size(), 0.5)
                << field.width << " x " << field.height << " at " << field.value;
        }
    }
    // A flat half tone under the ordered pattern: exactly the half of its thresholds above it.
    const std::vector<std::uint8_t> ordered =
        DitheredLevels(std::vector<float>(64, 0.5f), 8, 8, 1, Dither::Ordered);
    EXPECT_EQ(std::accumulate(ordered.begin(), ordered.end(), 0), 32);
}

// Braille: each dark pixel of a 2 x 4 cell raises its dot, dot n at bit n - 1: 1, 2, 3 down
// the left and 7 below them, 4, 5, 6 down the right and 8 below them. The dots take the colour
// of their pixels.
TEST(Braille, EachDarkPixelRaisesItsDot) {
    const struct {
        QImage picture;
        char32_t expected;
    } cells[] = {
        {Drawn(2, 4, {}), U'\u2800'},
        {Drawn(2, 4, {{0, 0}}), U'\u2801'},
        {Drawn(2, 4, {{0, 1}}), U'\u2802'},
        {Drawn(2, 4, {{0, 2}}), U'\u2804'},
        {Drawn(2, 4, {{1, 0}}), U'\u2808'},
        {Drawn(2, 4, {{1, 2}}), U'\u2820'},
        {Drawn(2, 4, {{0, 3}}), U'\u2840'},
        {Drawn(2, 4, {{1, 3}}), U'\u2880'},
        {Drawn(2, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}), U'\u28FF'},
    };
    for (const auto& cell : cells) {
        const ColouredText art = Draw(cell.picture, Symbols::Braille);
        EXPECT_EQ(FirstRow(art), QList<uint>({uint(cell.expected)}))
            << std::hex << uint(cell.expected);
        EXPECT_EQ(art.text.count("\r\n"), 2);
    }
    // Two cells side by side, the left one's dot red: each cell its own character and colour.
    QImage two = Drawn(4, 4, {{3, 3}});
    two.setPixel(0, 0, kRed);
    const ColouredText art = Draw(two, Symbols::Braille);
    EXPECT_EQ(FirstRow(art), QList<uint>({0x2801, 0x2880}));
    EXPECT_EQ(art.ColourAt(0, 0), PixelValueOf(kRed));
    EXPECT_EQ(art.ColourAt(0, 1), PixelValueOf(kBlack));
}

// Blocks in one colour: each dark pixel of a 2 x 2 cell inks its quadrant.
TEST(Blocks, EachDarkPixelInksItsQuadrant) {
    const struct {
        std::initializer_list<QPoint> dark;
        char32_t expected;
    } cells[] = {
        {{}, U' '},
        {{{0, 0}}, U'\u2598'},
        {{{1, 0}}, U'\u259D'},
        {{{0, 1}}, U'\u2596'},
        {{{1, 1}}, U'\u2597'},
        {{{0, 0}, {1, 0}}, U'\u2580'},
        {{{0, 1}, {1, 1}}, U'\u2584'},
        {{{0, 0}, {0, 1}}, U'\u258C'},
        {{{1, 0}, {1, 1}}, U'\u2590'},
        {{{1, 0}, {0, 1}}, U'\u259E'},
        {{{0, 0}, {1, 1}}, U'\u259A'},
        {{{0, 0}, {1, 0}, {0, 1}}, U'\u259B'},
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, U'\u2588'},
    };
    for (const auto& cell : cells) {
        const ColouredText art = Draw(Drawn(2, 2, cell.dark), Symbols::Blocks);
        EXPECT_EQ(FirstRow(art), QList<uint>({uint(cell.expected)}))
            << std::hex << uint(cell.expected);
        EXPECT_FALSE(art.hasBackgrounds());
    }
}

// Blocks in two colours: each cell splits its quadrants into the two groups, each shown in its
// mean colour, that differ least from them; the upper left quadrant is always behind.
TEST(Blocks, TwoColoursSplitEachCellWhereItsColoursDo) {
    const struct {
        const char* what;
        QRgb upperLeft, upperRight, lowerLeft, lowerRight;
        char32_t expected;
        QRgb front, back;
    } cells[] = {
        {"one corner", kRed, kBlue, kBlue, kBlue, U'\u259F', kBlue, kRed},
        {"halves", kRed, kGreen, kRed, kGreen, U'\u2590', kGreen, kRed},
        {"top and bottom", kBlue, kBlue, kRed, kRed, U'\u2584', kRed, kBlue},
        {"diagonals", kRed, kBlue, kBlue, kRed, U'\u259E', kBlue, kRed},
        {"one colour", Grey(90), Grey(90), Grey(90), Grey(90), U' ', Grey(90), Grey(90)},
        // Three greys: 0 alone behind, 100 and 110 in front as their mean, 105.
        {"nearest split", Grey(0), Grey(100), Grey(110), Grey(100), U'\u259F', qRgb(103, 103, 103),
         Grey(0)},
    };
    for (const auto& cell : cells) {
        const QImage picture = MakePicture(2, 2,
                                           {{0, 0, cell.upperLeft},
                                            {1, 0, cell.upperRight},
                                            {0, 1, cell.lowerLeft},
                                            {1, 1, cell.lowerRight}});
        const ColouredText art = Draw(picture, Symbols::Blocks, Dither::None, true);
        EXPECT_EQ(FirstRow(art), QList<uint>({uint(cell.expected)})) << cell.what;
        EXPECT_EQ(art.ColourAt(0, 0), PixelValueOf(cell.front)) << cell.what;
        ASSERT_TRUE(art.hasBackgrounds());
        EXPECT_EQ(art.BackgroundAt(0, 0), PixelValueOf(cell.back)) << cell.what;
    }
}

// Shapes: a cell's strokes pick the character of that stroke. Cells of 4 x 8 parts (a cell
// twice as tall as wide, each part 2 x 2 pixels of DejaVu Sans Mono's 8 x 16 cell), white with
// the listed parts black, where the font draws the character's stroke.
TEST(Shapes, ACellsStrokePicksTheCharacterOfThatStroke) {
    const struct {
        const char* what;
        QImage cell;
        QString expected;  // any of these
    } cells[] = {
        {"white", Drawn(4, 8, {}), QStringLiteral(" ")},
        {"a vertical stroke down the middle",
         Drawn(4, 8,
               {{1, 1},
                {1, 2},
                {1, 3},
                {1, 4},
                {1, 5},
                {1, 6},
                {1, 7},
                {2, 1},
                {2, 2},
                {2, 3},
                {2, 4},
                {2, 5},
                {2, 6},
                {2, 7}}),
         QStringLiteral("|")},
        {"a rising diagonal",
         Drawn(4, 8, {{0, 7}, {0, 6}, {1, 5}, {1, 4}, {2, 3}, {2, 2}, {3, 1}, {3, 0}}),
         QStringLiteral("/")},
        {"a falling diagonal",
         Drawn(4, 8, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}}),
         QStringLiteral("\\")},
        {"a short line across the middle", Drawn(4, 8, {{1, 4}, {2, 4}}), QStringLiteral("-")},
        {"a line across the bottom", Drawn(4, 8, {{0, 7}, {1, 7}, {2, 7}, {3, 7}}),
         QStringLiteral("_")},
    };
    for (const auto& cell : cells) {
        const QList<uint> drawn = FirstRow(Draw(cell.cell, Symbols::Shapes));
        ASSERT_EQ(drawn.size(), 1) << cell.what;
        EXPECT_TRUE(cell.expected.toUcs4().contains(drawn.first()))
            << cell.what << ": "
            << QString::fromUcs4(reinterpret_cast<const char32_t*>(&drawn[0]), 1).toStdString();
    }
}

// A row of flat greys, white to black, is drawn in characters of more ink from cell to cell,
// white as a space and black as the set's darkest character; with light ink the other way
// round. The ramp's own characters are taken when asked.
TEST(Shapes, FlatTonesGoFromSpaceToTheDarkestCharacter) {
    const int greys[] = {255, 200, 150, 100, 50, 0};
    QImage row(4 * 6, 8, QImage::Format_RGB32);
    for (int cell = 0; cell < 6; ++cell)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) row.setPixel(cell * 4 + x, y, Grey(greys[cell]));
    const std::shared_ptr<const GlyphSet> glyphs = GlyphSet::For(QSize(8, 16), PrintableAscii());
    auto inkOf = [&](uint character) {
        for (const GlyphBitmap& glyph : glyphs->glyphs())
            if (glyph.character == character)
                return std::accumulate(glyph.coverage.begin(), glyph.coverage.end(), 0.0f);
        return -1.0f;
    };
    const QList<uint> drawn = FirstRow(Draw(row, Symbols::Shapes));
    ASSERT_EQ(drawn.size(), 6);
    EXPECT_EQ(drawn.first(), uint(' '));
    float darkest = 0;
    for (const GlyphBitmap& glyph : glyphs->glyphs())
        darkest = std::max(darkest, inkOf(glyph.character));
    for (int cell = 1; cell < 6; ++cell)
        EXPECT_GE(inkOf(drawn[cell]), inkOf(drawn[cell - 1])) << cell;
    EXPECT_GT(inkOf(drawn[3]), inkOf(drawn[1]));
    EXPECT_EQ(inkOf(drawn.last()), darkest);

    DrawingStyle light;
    light.symbols = Symbols::Shapes;
    light.dither = Dither::None;
    light.lightInk = true;
    RenderHooks hooks;
    const QList<uint> lightDrawn = FirstRow(DrawArt(row, light, hooks).value());
    EXPECT_EQ(lightDrawn.last(), uint(' '));
    EXPECT_EQ(inkOf(lightDrawn.first()), darkest);

    DrawingStyle fromRamp = light;
    fromRamp.lightInk = false;
    fromRamp.shapeSet = ShapeSet::Ramp;
    hooks.ramp = [] { return QStringLiteral(" .oO@"); };
    for (const uint character : FirstRow(DrawArt(row, fromRamp, hooks).value()))
        EXPECT_TRUE(QStringLiteral(" .oO@").toUcs4().contains(character)) << character;
    hooks.ramp = [] { return QString(); };
    EXPECT_THROW(DrawArt(row, fromRamp, hooks), Failure);
}

}  // namespace
}  // namespace glyphcaster
