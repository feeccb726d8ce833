// Tests of the measures of likeness: area averaging, SSIM's constants, colour differences.
#include <gtest/gtest.h>

#include "bench/likeness.h"

namespace glyphcaster::bench {
namespace {

RgbPlanes GreyRow(std::vector<float> values) {
    const Plane plane{int(values.size()), 1, values};
    return {plane, plane, plane};
}

// Each new pixel is the mean of the old pixels under it, parts counted by the part covered:
// 0 90 180 into two is (0 + 45) / 1.5 and (45 + 180) / 1.5; 0 100 into three is 0, half of
// each, 100; into four each old pixel twice, no blend between them.
TEST(Likeness, AreaAveragingCountsTheCoveredPartOfEachPixel) {
    const struct {
        std::vector<float> from;
        int to;
        std::vector<float> expected;
    } cases[] = {
        {{0, 90, 180}, 2, {30, 150}},
        {{0, 100}, 3, {0, 50, 100}},
        {{0, 100}, 4, {0, 0, 100, 100}},
        {{10, 20, 30, 40}, 1, {25}},
    };
    for (const auto& c : cases) {
        const RgbPlanes resized = AreaResized(GreyRow(c.from), QSize(c.to, 1));
        ASSERT_EQ(resized.width(), c.to);
        for (int x = 0; x < c.to; ++x)
            EXPECT_NEAR(resized.green.at(x, 0), c.expected[std::size_t(x)], 1e-3)
                << c.from.size() << " to " << c.to << " at " << x;
    }
    // Down the rows the same: two rows of 0 and 60 into one.
    const Plane column{1, 2, {0, 60}};
    EXPECT_NEAR(AreaResized({column, column, column}, QSize(1, 1)).red.at(0, 0), 30, 1e-3);
}

// SSIM is 1 for a picture against itself; flat black against flat dark grey (10) leaves only
// the luminance term, c1 / (10^2 + c1) with c1 = (0.01 x 255)^2.
TEST(Likeness, SsimUsesTheUsualConstants) {
    Plane stripes{16, 16, std::vector<float>(256)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) stripes.at(x, y) = (x / 2) % 2 ? 200.0f : 30.0f;
    EXPECT_NEAR(Ssim(stripes, stripes), 1.0, 1e-6);
    const Plane black{8, 8, std::vector<float>(64, 0.0f)},
        grey{8, 8, std::vector<float>(64, 10.0f)};
    EXPECT_NEAR(Ssim(black, grey), 6.5025 / (100 + 6.5025), 1e-6);
}

// Colour differences in Lab: white against black is 100 (L* alone), grey 128 against black
// 53.59 (its L*, through sRGB's curve), sRGB red against black 117.3 (red is L* 53.24,
// a* 80.09, b* 67.20); the figure is the mean over cells. Luminance by
// Rec. 601 weighs red 0.299; a transparent pixel counts as white, black of alpha 51 (a fifth)
// over white as 204.
TEST(Likeness, CellsColoursDifferInLab) {
    const QSize cell(2, 2);
    auto flat = [](float r, float g, float b) {
        auto plane = [](float v) { return Plane{2, 2, std::vector<float>(4, v)}; };
        return RgbPlanes{plane(r), plane(g), plane(b)};
    };
    EXPECT_NEAR(MeanCellDeltaE(flat(255, 255, 255), flat(0, 0, 0), cell), 100.0, 0.01);
    EXPECT_NEAR(MeanCellDeltaE(flat(128, 128, 128), flat(0, 0, 0), cell), 53.59, 0.01);
    EXPECT_NEAR(MeanCellDeltaE(flat(255, 0, 0), flat(0, 0, 0), cell), 117.3, 0.1);
    EXPECT_NEAR(MeanCellDeltaE(flat(90, 140, 30), flat(90, 140, 30), cell), 0.0, 1e-9);
    const Plane halves{4, 2, {255, 255, 0, 0, 255, 255, 0, 0}},
        white{4, 2, std::vector<float>(8, 255)};
    EXPECT_NEAR(MeanCellDeltaE({white, white, white}, {halves, halves, halves}, cell), 50.0, 0.01);

    EXPECT_NEAR(LumaOf(flat(255, 0, 0)).at(0, 0), 0.299 * 255, 1e-3);
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 51));
    const RgbPlanes planes = PlanesOf(picture);
    EXPECT_NEAR(planes.red.at(0, 0), 255, 1e-3);
    EXPECT_NEAR(planes.blue.at(1, 0), 204, 1e-3);
}

}  // namespace
}  // namespace glyphcaster::bench
