// Tests of characters as drawn in a cell: braille's dots and block elements, drawn as terminals
// draw them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QRect>

#include "art/glyphs.h"

namespace glyphcaster {
namespace {

const double kPi = std::acos(-1.0);

std::vector<float> CoverageOf(char32_t character, QSize cell) {
    const std::shared_ptr<const GlyphSet> set = GlyphSet::For(cell, std::u32string(1, character));
    if (set->glyphs().size() != 1) return {};
    return set->glyphs().front().coverage;
}

// In a cell of 8 x 16 pixels the dot places are 4 x 4 pixels; a dot is 2 pixels across, centred
// on the corner shared by the place's four middle pixels: each of those is a quarter of the dot
// (pi / 4 inked), every other pixel paper. The places' centres are x = 2 (left) and 6 (right),
// y = 2, 6, 10 and 14; dots 1-3 run down the left, 4-6 down the right, 7 and 8 the bottom row.
TEST(Braille, EachRaisedDotIsARoundDotInItsPlace) {
    const struct {
        char32_t character;
        std::vector<std::pair<int, int>> centres;
    } cases[] = {
        {U'\u2800', {}},
        {U'\u2801', {{2, 2}}},
        {U'\u2802', {{2, 6}}},
        {U'\u2808', {{6, 2}}},
        {U'\u2840', {{2, 14}}},
        {U'\u2880', {{6, 14}}},
        {U'\u28FF', {{2, 2}, {2, 6}, {2, 10}, {6, 2}, {6, 6}, {6, 10}, {2, 14}, {6, 14}}},
    };
    const QSize cell(8, 16);
    for (const auto& c : cases) {
        const std::vector<float> coverage = CoverageOf(c.character, cell);
        ASSERT_EQ(coverage.size(), 8u * 16u) << std::hex << uint(c.character);
        std::vector<float> expected(coverage.size(), 0.0f);
        for (const auto& [cx, cy] : c.centres)
            for (int y = cy - 1; y <= cy; ++y)
                for (int x = cx - 1; x <= cx; ++x) expected[std::size_t(y) * 8 + x] = kPi / 4;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_NEAR(coverage[std::size_t(y) * 8 + x], expected[std::size_t(y) * 8 + x],
                            1e-5)
                    << std::hex << uint(c.character) << std::dec << " at " << x << "," << y;
    }
}

// At any cell size a dot holds exactly its disc's ink, pi r^2, centred in its place (within a
// tenth of a pixel, the ink's centre being taken at its pixels' centres); the diameter is half
// the place's width (a quarter of the cell's), but never under a pixel.
TEST(Braille, ADotsInkIsItsDiscAtAnyCellSize) {
    const struct {
        QSize cell;
        double diameter;
    } cases[] = {{QSize(10, 20), 2.5}, {QSize(7, 13), 1.75}, {QSize(5, 9), 1.25}, {QSize(3, 6), 1}};
    for (const auto& c : cases) {
        const std::vector<float> coverage = CoverageOf(U'\u2801', c.cell);
        ASSERT_EQ(coverage.size(), std::size_t(c.cell.width() * c.cell.height()));
        double ink = 0, sumX = 0, sumY = 0;
        for (int y = 0; y < c.cell.height(); ++y)
            for (int x = 0; x < c.cell.width(); ++x) {
                const double v = coverage[std::size_t(y) * c.cell.width() + x];
                EXPECT_LE(v, 1.0);
                ink += v;
                sumX += v * (x + 0.5);
                sumY += v * (y + 0.5);
            }
        const double r = c.diameter / 2;
        EXPECT_NEAR(ink, kPi * r * r, 1e-4) << c.cell.width() << "x" << c.cell.height();
        EXPECT_NEAR(sumX / ink, c.cell.width() / 4.0, 0.1) << c.cell.width();
        EXPECT_NEAR(sumY / ink, c.cell.height() / 8.0, 0.1) << c.cell.height();
    }
}

// Art drawn as a terminal shows it: each cell's pixels are its ink where the character covers
// them and its paper elsewhere (a full block all ink, a space all paper, the right half block
// half and half, in cells of 4 x 8); right of a shorter row's end, the blank colour.
TEST(DrawnAsSeen, EachCellMixesItsInkAndPaperByCoverage) {
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), grey = qRgb(9, 9, 9);
    const std::vector<std::vector<SeenCell>> rows = {
        {{U'\u2588', red, blue}, {U' ', red, blue}, {U'\u2590', red, blue}},
        {{U'\u2588', blue, red}},
    };
    const QImage drawn = DrawnAsSeen(rows, QSize(4, 8), grey);
    ASSERT_EQ(drawn.size(), QSize(12, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            QRgb expected = grey;
            if (y < 8)
                expected = x < 4 ? red : x < 8 ? blue : x < 10 ? blue : red;
            else if (x < 4)
                expected = blue;
            EXPECT_EQ(drawn.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << x << "," << y;
        }
}

// Block elements are drawn as terminals draw them, not from the font: in a cell of 8 x 16 each
// box fills exactly its part (the upper half, a lower, left, upper or right eighth, a quadrant)
// and each shade inks every pixel alike, a quarter, a half and three quarters.
TEST(BlockElements, EachFillsItsPartOrShadesTheCell) {
    const struct {
        char32_t character;
        float shade;  // of every pixel; none: the box is inked
        QRect box;
    } cases[] = {
        {U'\u2591', 0.25f, {}},
        {U'\u2592', 0.5f, {}},
        {U'\u2593', 0.75f, {}},
        {U'\u2580', 0, QRect(0, 0, 8, 8)},
        {U'\u2581', 0, QRect(0, 14, 8, 2)},
        {U'\u258F', 0, QRect(0, 0, 1, 16)},
        {U'\u2590', 0, QRect(4, 0, 4, 16)},
        {U'\u2594', 0, QRect(0, 0, 8, 2)},
        {U'\u2595', 0, QRect(7, 0, 1, 16)},
        {U'\u2596', 0, QRect(0, 8, 4, 8)},
    };
    for (const auto& c : cases) {
        const std::vector<float> coverage = CoverageOf(c.character, QSize(8, 16));
        ASSERT_EQ(coverage.size(), 8u * 16u) << std::hex << uint(c.character);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const float expected = c.shade > 0 ? c.shade : c.box.contains(x, y) ? 1.0f : 0.0f;
                EXPECT_FLOAT_EQ(coverage[std::size_t(y) * 8 + x], expected)
                    << std::hex << uint(c.character) << std::dec << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace glyphcaster
