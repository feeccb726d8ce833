// Tests of the ways of drawing from several pixels per character: dithering, braille's dots,
// blocks' quadrants and colours, and shapes chosen by their look.
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <numeric>
#include <random>

#include "art/cells.h"
#include "art/dither.h"
#include "art/drawing.h"
#include "art/glyphs.h"
#include "art/mosaic.h"
#include "art/shapes.h"
#include "art/symbolset.h"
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

// Floyd and Steinberg on a flat 0.3, four places by two rows, two levels. Row 0 left to right:
// 0.3 gives 0 and sends 7/13 of its 0.3 ahead (no place behind it: 7, 5 and 1 of 13), so the
// second place wants 0.3 + 0.1615 and gives 0; it sends 7/16 of its 0.4615 ahead, and the third
// wants 0.5019: 1, its error -0.4981 taking 0.2179 from the fourth (0.0821: 0). Below, 5/16 under
// each place, 3/16 behind and 1/16 ahead, the fourth's error shared 3/8 behind and 5/8 under:
// row 1 owes 0.2019, 0.0739, -0.0960 and 0.0202. Row 1 right to left: 0.3202 gives 0, all of it
// ahead (the last row has none below), so the third wants 0.5242: 1; the second wants
// 0.3 + 0.0739 - 0.4758: 0; the first 0.3 + 0.2019 - 0.1019 = 0.4: 0.
TEST(Dithering, FloydSteinbergsWeightsAndDirections) {
    EXPECT_EQ(DitheredLevels(std::vector<float>(8, 0.3f), 4, 2, 1, Dither::Diffusion),
              std::vector<std::uint8_t>({0, 0, 1, 0, 0, 0, 1, 0}));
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

// A picture of cells of 8 x 16 pixels, each a glyph of the set as the font draws it: grey in
// proportion to its ink (ink or paper only where whole).
QImage GlyphsDrawn(const std::vector<GlyphBitmap>& glyphs, bool whole, QRgb ink = kBlack,
                   QRgb paper = kWhite) {
    QImage picture(8 * int(glyphs.size()), 16, QImage::Format_RGB32);
    for (std::size_t g = 0; g < glyphs.size(); ++g)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                float share = glyphs[g].coverage[std::size_t(y) * 8 + x];
                if (whole) share = share > 0.5f ? 1.0f : 0.0f;
                auto mix = [share](int i, int p) {
                    return int(std::lround(i * share + p * (1 - share)));
                };
                picture.setPixel(int(g) * 8 + x, y,
                                 qRgb(mix(qRed(ink), qRed(paper)), mix(qGreen(ink), qGreen(paper)),
                                      mix(qBlue(ink), qBlue(paper))));
            }
    return picture;
}

DrawingStyle ShapesForAWidth(bool twoColours) {
    DrawingStyle style;
    style.symbols = Symbols::Shapes;
    style.dither = Dither::None;
    style.twoColours = twoColours;
    style.grid = CellGridOf(Symbols::Shapes, 2.0, true);
    return style;
}

// Shapes are chosen by their pixels: a cell that is a glyph as the font draws it (8 x 16 pixels,
// as for a width) is drawn as that glyph, whose ink differs from it by nothing; in one colour
// for the ink as drawn, in two colours for the ink and paper each in its own colour. Glyphs that
// draw alike may stand for each other.
TEST(Shapes, ACellDrawnAsAGlyphIsThatGlyph) {
    const std::vector<GlyphBitmap>& glyphs =
        GlyphSet::For(QSize(8, 16), PrintableAscii())->glyphs();
    auto sameAs = [&](std::size_t a, uint character, bool whole) {
        for (const GlyphBitmap& other : glyphs) {
            if (other.character != character) continue;
            for (std::size_t k = 0; k < other.coverage.size(); ++k) {
                const float x = glyphs[a].coverage[k], y = other.coverage[k];
                if (whole ? (x > 0.5f) != (y > 0.5f) : std::abs(x - y) > 0.02f) return false;
            }
            return true;
        }
        return false;
    };
    for (const bool twoColours : {false, true}) {
        const QImage picture =
            twoColours ? GlyphsDrawn(glyphs, true, kRed, kBlue) : GlyphsDrawn(glyphs, false);
        RenderHooks hooks;
        const ColouredText art = DrawArt(picture, ShapesForAWidth(twoColours), hooks).value();
        const QList<uint> drawn = FirstRow(art);
        ASSERT_EQ(drawn.size(), qsizetype(glyphs.size()));
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            EXPECT_TRUE(sameAs(g, drawn[qsizetype(g)], twoColours))
                << (twoColours ? "two colours: " : "one colour: ") << char(glyphs[g].character)
                << " drawn as " << char(drawn[qsizetype(g)]);
            if (!twoColours || glyphs[g].character == U' ') continue;
            EXPECT_EQ(art.ColourAt(0, int(g)), PixelValueOf(kRed)) << char(glyphs[g].character);
            EXPECT_EQ(art.BackgroundAt(0, int(g)), PixelValueOf(kBlue))
                << char(glyphs[g].character);
        }
    }
}

// The search for the nearest ink, which leaves most symbols out after a coarse comparison or
// by their tone, finds what comparing every symbol finds: the least sum of squared differences,
// ties to the first. Cells of random ink, of random strokes, and the glyphs themselves blurred.
TEST(Shapes, TheNearestInkIsTheLeastDistanceOfAll) {
    // Printable ASCII, and block elements (which are read off sums over their rectangles).
    std::u32string blocks;
    for (char32_t c = U'\u2580'; c <= U'\u259F'; ++c)
        if (c < U'\u2591' || c > U'\u2593') blocks += c;
    for (const std::u32string& characters : {PrintableAscii(), blocks}) {
        const std::shared_ptr<const SymbolSet> set = SymbolSet::OfGlyphs(characters, 8, 16, 1);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<float> cell(128);
            for (float& ink : cell) ink = share(random);
            if (trial % 3 == 1)  // a glyph's ink, a little changed
                for (int k = 0; k < 128; ++k)
                    cell[std::size_t(k)] =
                        std::clamp(set->InkOf(std::size_t(trial) % set->size())[k] +
                                       0.2f * share(random) - 0.1f,
                                   0.0f, 1.0f);
            if (trial % 3 == 2)  // a flat tone
                std::fill(cell.begin(), cell.end(), share(random));
            double bestCost = 1e30;
            for (std::size_t symbol = 0; symbol < set->size(); ++symbol) {
                double cost = 0;
                for (int k = 0; k < 128; ++k)
                    cost += std::pow(double(cell[std::size_t(k)]) - set->InkOf(symbol)[k], 2);
                bestCost = std::min(bestCost, cost);
            }
            const std::size_t found = set->NearestInk(cell.data());
            double foundCost = 0;
            for (int k = 0; k < 128; ++k)
                foundCost += std::pow(double(cell[std::size_t(k)]) - set->InkOf(found)[k], 2);
            EXPECT_NEAR(foundCost, bestCost, 1e-3) << trial;
        }
    }
}

// Braille drawn finer splits a cell from its dots' sums: the same split, and the same two
// colours, as fitting every pattern's drawing pixel for pixel. Cells of random colours, and of
// two colours laid out as a pattern.
TEST(Braille, ItsSplitFromTheDotsIsTheSplitOfItsDrawing) {
    std::u32string patterns;
    for (int parts = 0; parts < 256; ++parts) {
        bool dots[4][2];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) dots[y][x] = parts & (1 << (y * 2 + x));
        patterns += BrailleFor(dots);
    }
    const std::shared_ptr<const SymbolSet> fromDots =
        SymbolSet::OfPatternsDrawn(2, 4, patterns, 8, 16);
    const std::shared_ptr<const SymbolSet> drawn = SymbolSet::OfGlyphs(patterns, 8, 16, 1);
    ASSERT_EQ(drawn->size(), 256u);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<QRgb> cell(128);
        const QRgb one = qRgb(channel(random), channel(random), channel(random));
        const QRgb other = qRgb(channel(random), channel(random), channel(random));
        const std::size_t laidOut = std::size_t(channel(random));
        for (int pixel = 0; pixel < 128; ++pixel)
            cell[std::size_t(pixel)] = trial % 2
                                           ? qRgb(channel(random), channel(random), channel(random))
                                           : (drawn->InkOf(laidOut)[pixel] > 0.5f ? one : other);
        const SymbolSet::Split a = fromDots->BestSplit(cell.data());
        const SymbolSet::Split b = drawn->BestSplit(cell.data());
        EXPECT_EQ(fromDots->CharacterOf(a.symbol), drawn->CharacterOf(b.symbol)) << trial;
        for (const auto& [x, y] : {std::pair(a.ink, b.ink), std::pair(a.paper, b.paper)}) {
            EXPECT_NEAR(qRed(x), qRed(y), 1) << trial;
            EXPECT_NEAR(qGreen(x), qGreen(y), 1) << trial;
            EXPECT_NEAR(qBlue(x), qBlue(y), 1) << trial;
        }
    }
}

// In two colours a cell of one colour is a space on that colour, whatever the colour: no
// character is drawn where the picture has no shape.
TEST(Shapes, AFlatCellInTwoColoursIsASpaceOnItsColour) {
    for (const QRgb colour : {kWhite, kBlack, Grey(90), qRgb(200, 40, 10)}) {
        QImage cell(8, 16, QImage::Format_RGB32);
        cell.fill(colour);
        RenderHooks hooks;
        const ColouredText art = DrawArt(cell, ShapesForAWidth(true), hooks).value();
        EXPECT_EQ(FirstRow(art), QList<uint>({uint(' ')})) << std::hex << colour;
        EXPECT_EQ(art.BackgroundAt(0, 0), PixelValueOf(colour)) << std::hex << colour;
    }
}

// The picture's tones are fitted before ink is chosen: ten pixels, three white, three of
// channel sum 450, two of 225, two black. On paper with a share of 0.3 left paper and none
// taken as full: the three white and the three of 450 (the first sum past 3 pixels) get no ink,
// black full ink, 225 halfway: (1 - 225/765 - (1 - 450/765)) / (1 - (1 - 450/765)) = 0.5. With
// light ink the darkest are least: black and 225 (past 3) get none, 450 gets
// (450/765 - 225/765) / (1 - 225/765) = 225/540.
TEST(ToneFit, LevelsComeFromThePicturesOwnTones) {
    const int sums[10] = {765, 765, 765, 450, 450, 450, 225, 225, 0, 0};
    QImage picture(10, 1, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x)
        picture.setPixel(x, 0, qRgb(sums[x] / 3, sums[x] / 3, sums[x] / 3));
    const ToneFit fit{{0.3f, 0.0f}, {0.3f, 0.0f}};
    const InkTable onPaper = InkTable::Fitted(picture, false, fit);
    EXPECT_FLOAT_EQ(onPaper[765], 0.0f);
    EXPECT_FLOAT_EQ(onPaper[450], 0.0f);
    EXPECT_NEAR(onPaper[225], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(onPaper[0], 1.0f);
    const InkTable onDark = InkTable::Fitted(picture, true, fit);
    EXPECT_FLOAT_EQ(onDark[0], 0.0f);
    EXPECT_FLOAT_EQ(onDark[225], 0.0f);
    EXPECT_NEAR(onDark[450], 225.0f / 540.0f, 1e-6);
    EXPECT_FLOAT_EQ(onDark[765], 1.0f);
    // A full share stretches the most inked to full ink: with 0.2 (two pixels) on paper, the
    // first sum past them is 225, which becomes full ink.
    const InkTable full = InkTable::Fitted(picture, false, {{0.3f, 0.2f}, {}});
    EXPECT_FLOAT_EQ(full[225], 1.0f);
    // An inked share puts half ink where that share of most ink begins: with 0.6 (six pixels),
    // at 450, whose stretched ink 1 - 450/765 becomes 0.5; 225's 1 - 225/765 then lies halfway
    // between 450's and full ink: 0.75. A share past the middle quarter is held there: with
    // 0.95 half ink comes at a quarter of the range, and 450 is 0.5 + 0.5 (0.4118 - 0.25) / 0.75.
    const InkTable inked = InkTable::Fitted(picture, false, {{0, 0, 0.6f}, {}});
    EXPECT_NEAR(inked[450], 0.5f, 1e-6);
    EXPECT_NEAR(inked[225], 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(inked[765], 0.0f);
    EXPECT_FLOAT_EQ(inked[0], 1.0f);
    const InkTable held = InkTable::Fitted(picture, false, {{0, 0, 0.95f}, {}});
    EXPECT_NEAR(held[450], 0.5f + 0.5f * (315.0f / 765 - 0.25f) / 0.75f, 1e-6);
    // A picture of one tone is left as it is, and so is any picture with no fit.
    QImage flat(4, 4, QImage::Format_RGB32);
    flat.fill(Grey(100));
    for (const QImage& shown : {flat, picture})
        for (const int sum : {0, 300, 765})
            EXPECT_FLOAT_EQ(InkTable::Fitted(shown, false, shown == flat ? fit : ToneFit())[sum],
                            InkTable::Plain(false)[sum]);
}

// Braille's dots follow the picture's own tones, never all raised: a picture of dark greys only
// (10, 30, 50, 70 in four cells of 2 x 4 pixels) keeps its lightest fifth as paper. The fifth
// ends inside the cells of 70 (a quarter of the pixels), whose ink becomes none; 10 full ink;
// between, in proportion: 30 two thirds ((210 - 90) / 180), raised; 50 a third, not.
TEST(Braille, DarkPicturesKeepTheirShapesRatherThanFillEveryDot) {
    QImage picture(8, 4, QImage::Format_RGB32);
    const int greys[4] = {10, 30, 50, 70};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) picture.setPixel(x, y, Grey(greys[x / 2]));
    EXPECT_EQ(FirstRow(Draw(picture, Symbols::Braille, Dither::Auto)),
              QList<uint>({0x28FF, 0x28FF, 0x2800, 0x2800}));
}

// Without a dithering asked for, neither blocks nor shapes put texture where the picture has
// none: blocks draw a gradient with no checkerboards of quadrants, and shapes a flat grey beside
// black and white as one character, cell after cell.
TEST(Symbols, FlatAreasStayFlatByDefault) {
    QImage gradient(32, 8, QImage::Format_RGB32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y) gradient.setPixel(x, y, Grey(x * 255 / 31));
    const QString blocks = QString::fromUtf8(Draw(gradient, Symbols::Blocks, Dither::Auto).text);
    EXPECT_FALSE(blocks.contains(QChar(0x259A)) || blocks.contains(QChar(0x259E)))
        << blocks.toStdString();

    // Four white cells (more than the share left paper), one black, five light grey.
    QImage flat(8 * 10, 16, QImage::Format_RGB32);
    flat.fill(Grey(200));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8 * 5; ++x) flat.setPixel(x, y, x < 8 * 4 ? kWhite : kBlack);
    DrawingStyle style = ShapesForAWidth(false);
    style.dither = Dither::Auto;
    RenderHooks hooks;
    const QList<uint> shapes = FirstRow(DrawArt(flat, style, hooks).value());
    ASSERT_EQ(shapes.size(), 10);
    for (int cell = 6; cell < 10; ++cell) EXPECT_EQ(shapes[cell], shapes[5]) << cell;

    // Automatic dithering is none, for every way of drawing.
    for (const Symbols symbols : AllSymbols())
        EXPECT_EQ(Draw(gradient, symbols, Dither::Auto).text,
                  Draw(gradient, symbols, Dither::None).text)
            << FactsOf(symbols).word;
}

// Blocks dithered by diffusion keep a gradient's tone: a picture whose rows go from white to
// black has, up to each row, the quadrants inked that its rows' ink (1 - grey / 255; the picture
// holds both ends, so its tones are not fitted) adds up to, within half a quadrant for each of a
// row's places (the most that is carried on to the next row). Rounded alone, its light half
// would be blank rows and its dark half solid ones.
TEST(Blocks, DiffusionKeepsAGradientsTone) {
    constexpr int kWidth = 16, kHeight = 32;
    QImage gradient(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) gradient.setPixel(x, y, Grey(255 - y * 255 / 31));
    const QList<uint> drawn =
        QString::fromUtf8(Draw(gradient, Symbols::Blocks, Dither::Diffusion).text).toUcs4();
    // The blocks by the quadrants they ink: bit 0 the upper left, 1 the upper right, 2 the lower
    // left, 3 the lower right.
    const std::u32string quadrants =
        U" \u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2597\u259A\u2590\u259C\u2584\u2599\u259F"
        U"\u2588";
    std::vector<int> inked(kHeight, 0);  // by the row of pixels
    int row = 0;
    for (const uint character : drawn) {
        if (character == '\n') ++row;
        const std::size_t bits = quadrants.find(char32_t(character));
        if (bits == std::u32string::npos) continue;
        inked[std::size_t(row * 2)] += (bits & 1) + (bits >> 1 & 1);
        inked[std::size_t(row * 2 + 1)] += (bits >> 2 & 1) + (bits >> 3 & 1);
    }
    ASSERT_EQ(row, kHeight / 2 + 1);
    double owed = 0;
    for (int y = 0; y < kHeight; ++y) {
        owed += kWidth * (1.0 - (255 - y * 255 / 31) / 255.0) - inked[std::size_t(y)];
        EXPECT_LE(std::abs(owed), kWidth / 2.0) << "up to row " << y;
    }
}

// In one colour a cell takes the colour of the pixels under its character's ink: a cell whose
// upper half is red and lower half white, drawn from a ramp of a space and the upper half block,
// is that block in red; shown on its colour, the cell takes the mean of all its pixels,
// (255, 127.5, 127.5) rounded.
TEST(Shapes, InOneColourACellTakesTheColourUnderItsInk) {
    QImage cell(8, 16, QImage::Format_RGB32);
    cell.fill(kWhite);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) cell.setPixel(x, y, kRed);
    for (const bool onTheirColour : {false, true}) {
        DrawingStyle style = ShapesForAWidth(false);
        style.shapeSet = ShapeSet::Ramp;
        style.cellsOnTheirColour = onTheirColour;
        RenderHooks hooks;
        hooks.ramp = [] { return QStringLiteral(" \u2580"); };
        const ColouredText art = DrawArt(cell, style, hooks).value();
        EXPECT_EQ(FirstRow(art), QList<uint>({0x2580})) << onTheirColour;
        EXPECT_EQ(art.ColourAt(0, 0), PixelValueOf(onTheirColour ? qRgb(255, 128, 128) : kRed));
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
