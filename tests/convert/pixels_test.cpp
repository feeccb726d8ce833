// Tests of the program's own scaling and conversion of pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "convert/pixels.h"

namespace glyphcaster {
namespace {

// A picture of one grey row per entry of rows, each value a pixel's grey.
QImage Greys(const std::vector<std::vector<int>>& rows) {
    QImage picture(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(rows[y][x], rows[y][x], rows[y][x]));
    return picture;
}

std::vector<std::vector<int>> GreysOf(const QImage& picture) {
    std::vector<std::vector<int>> rows(std::size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) rows[y].push_back(qGray(picture.pixel(x, y)));
    return rows;
}

// Each new pixel made smaller averages the old ones it covers, weighted by how much of each it
// covers; one made larger lies between its two nearest, by its distance to each; halves round up.
TEST(ScaledSmoothly, AveragesWhatEachPixelCoversAndInterpolatesBetweenNeighbours) {
    const struct {
        const char* what;
        std::vector<std::vector<int>> from;
        QSize size;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"halved across", {{0, 100, 200, 50}}, {2, 1}, {{50, 125}}},
        // 3 to 2: the first takes all of the first pixel and half the second (2:1 of 3).
        {"two of three", {{30, 90, 150}}, {2, 1}, {{50, 130}}},
        {"halved both ways", {{10, 20}, {30, 40}}, {1, 1}, {{25}}},
        {"a half rounds up", {{0, 1}}, {1, 1}, {{1}}},
        // 2 to 4: centres at -1/4 (the edge), 1/4, 3/4 and 5/4 (the edge) of the old pixels.
        {"doubled across", {{0, 200}}, {4, 1}, {{0, 50, 150, 200}}},
        {"doubled down", {{0}, {200}}, {1, 4}, {{0}, {50}, {150}, {200}}},
        {"smaller across, larger down", {{0, 100}, {200, 0}}, {1, 4}, {{50}, {63}, {88}, {100}}},
        {"the same size", {{1, 2}, {3, 4}}, {2, 2}, {{1, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage scaled = ScaledSmoothly(Greys(c.from), c.size);
        ASSERT_EQ(scaled.size(), c.size);
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
        EXPECT_EQ(GreysOf(scaled), c.expected);
    }
    EXPECT_TRUE(ScaledSmoothly(Greys({{1, 2}}), QSize(0, 1)).isNull());
}

// Colours are scaled channel by channel; any format comes in, 32-bit RGB goes out.
TEST(ScaledSmoothly, ScalesEachChannelOfAnyFormat) {
    QImage picture(2, 1, QImage::Format_RGB888);
    picture.setPixel(0, 0, qRgb(255, 0, 10));
    picture.setPixel(1, 0, qRgb(0, 255, 30));
    const QImage scaled = ScaledSmoothly(picture, QSize(1, 1));
    EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(128, 128, 20));
}

// A conversion made a band at a time gives the pixels of one conversion of the whole, for
// formats converted in one step and through the toolkit's general path alike.
TEST(ConvertedHere, GivesThePixelsOfOneConversion) {
    const QImage::Format formats[] = {QImage::Format_Grayscale16, QImage::Format_RGBX64,
                                      QImage::Format_Indexed8, QImage::Format_ARGB32,
                                      QImage::Format_Mono};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        QImage picture(301, 257, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 256));
        picture = picture.convertToFormat(format);
        for (const QImage::Format to : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            EXPECT_EQ(ConvertedHere(picture, to), picture.convertToFormat(to));
    }
}

}  // namespace
}  // namespace glyphcaster
