#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "convert/exiforientation.h"
#include "convert/pictureloader.h"
#include "support/loadpicture.h"
#include "support/pictures.h"
#include "support/png16.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

// A 3 x 2 picture whose pixels are numbered a..f, one byte each in all three channels:
//   a b c
//   d e f
// and where each lands for every orientation, worked out from the EXIF meaning of the tag.
TEST(ApplyOrientation, TurnsEachOrientationUpright) {
    const std::vector<std::uint8_t> pixels = {'a', 'a', 'a', 'b', 'b', 'b', 'c', 'c', 'c',
                                              'd', 'd', 'd', 'e', 'e', 'e', 'f', 'f', 'f'};
    const struct {
        int orientation;
        int width, height;
        const char* rows;  // upright, row by row
    } cases[] = {
        {1, 3, 2, "abcdef"},  // as stored
        {2, 3, 2, "cbafed"},  // mirrored left to right
        {3, 3, 2, "fedcba"},  // turned half way round
        {4, 3, 2, "defabc"},  // mirrored top to bottom
        {5, 2, 3, "adbecf"},  // mirrored along the main diagonal
        {6, 2, 3, "daebfc"},  // turned a quarter clockwise
        {7, 2, 3, "fcebda"},  // mirrored along the other diagonal
        {8, 2, 3, "cfbead"},  // turned a quarter anticlockwise
    };
    for (const auto& c : cases) {
        int width = 3, height = 2;
        const std::vector<std::uint8_t> upright =
            ApplyOrientation(pixels, width, height, c.orientation);
        EXPECT_EQ(width, c.width) << c.orientation;
        EXPECT_EQ(height, c.height) << c.orientation;
        std::string order;
        for (std::size_t i = 0; i < upright.size(); i += 3) order += char(upright[i]);
        EXPECT_EQ(order, c.rows) << "orientation " << c.orientation;
    }
}

TEST(JpegExifOrientation, ReadsTheTagOrDefaultsToUpright) {
    const QImage picture = testing::MakePicture(8, 8);
    for (int orientation : {1, 3, 6, 8}) {
        const QByteArray jpeg = testing::JpegWithOrientation(picture, orientation);
        EXPECT_EQ(JpegExifOrientation(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                      jpeg.size()),
                  orientation);
    }
    const QByteArray plain("\xFF\xD8\xFF\xDB\x00\x04\x00\x00", 8);
    EXPECT_EQ(
        JpegExifOrientation(reinterpret_cast<const std::uint8_t*>(plain.constData()), plain.size()),
        1);
    const QByteArray truncated = testing::JpegWithOrientation(picture, 6).left(30);
    EXPECT_EQ(JpegExifOrientation(reinterpret_cast<const std::uint8_t*>(truncated.constData()), 12),
              1);
}

// Halves the working copy with the resize helper and reads it back.
QImage HalvedByTheHelper(const QString& copy) {
    QProcess helper;
    helper.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize"),
                 {"-resize", "50%", "50%", copy});
    EXPECT_TRUE(helper.waitForFinished(10'000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    return testing::LoadPicture(copy);
}

// The helper itself: a JPEG marked "turn a quarter clockwise", halved, comes back upright.
TEST(ResizeHelper, HalvesAJpegAndTurnsItUpright) {
    QTemporaryDir dir;
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    const QString copy = dir.filePath("temp.jpg");
    testing::WriteFileBytes(copy, testing::JpegWithOrientation(picture, 6));
    const QImage reduced = HalvedByTheHelper(copy);
    ASSERT_EQ(reduced.size(), QSize(4, 8));
    EXPECT_LT(qGray(reduced.pixel(2, 1)), 40);
    EXPECT_GT(qGray(reduced.pixel(2, 6)), 215);
}

// A 16-bit RGB PNG with a transparent colour reduces as the program reads it, whatever the
// toolkit's own reader would make of it: its left half (the transparent colour) white, its right
// half (opaque black) black.
TEST(ResizeHelper, HalvesA16BitPngWithATransparentColour) {
    QTemporaryDir dir;
    const testing::Rgb16 clear{4112, 4112, 4112}, black{0, 0, 0};
    std::vector<testing::Rgb16> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) pixels.push_back(x < 4 ? clear : black);
    const QString copy = dir.filePath("temp.png");
    testing::WriteFileBytes(copy, testing::Rgb16PngWithTransparentColour(8, 4, pixels, clear));
    const QImage reduced = HalvedByTheHelper(copy);
    ASSERT_EQ(reduced.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(reduced.pixel(0, y), qRgb(255, 255, 255)) << "row " << y;
        EXPECT_EQ(reduced.pixel(3, y), qRgb(0, 0, 0)) << "row " << y;
    }
}

}  // namespace
}  // namespace glyphcaster
