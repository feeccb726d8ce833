#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "common/failure.h"
#include "convert/pictureloader.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::WriteFileBytes;

class PictureLoader : public ::testing::Test {
protected:
    QString At(const QString& name) const { return dir_.filePath(name); }

    QString ExpectRefused(const QString& path) {
        try {
            LoadPicture(path);
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(path))
                << failure.description().toStdString();
            return failure.description();
        }
        ADD_FAILURE() << "loaded " << path.toStdString();
        return {};
    }

    QTemporaryDir dir_;
};

TEST_F(PictureLoader, DecidesTheFormatFromTheContent) {
    testing::SavePng(testing::MakePicture(4, 3, {{1, 1, qRgb(10, 20, 30)}}),
                     At("really-a-png.jpg"));
    const QImage picture = LoadPicture(At("really-a-png.jpg"));
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(1, 1), qRgb(10, 20, 30));
}

TEST_F(PictureLoader, CompositesTransparencyOverWhite) {
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 128));
    picture.setPixel(2, 0, qRgba(200, 100, 0, 255));
    testing::SavePng(picture, At("alpha.png"));
    const QImage loaded = LoadPicture(At("alpha.png"));
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(loaded.pixel(1, 0), qRgb(127, 127, 127));  // 0 + (255 - 128)
    EXPECT_EQ(loaded.pixel(2, 0), qRgb(200, 100, 0));
}

// A 16 x 8 JPEG, black on the left half and white on the right, marked "rotate 90 degrees
// clockwise" (EXIF orientation 6): loaded upright it is 8 x 16, black on top.
TEST_F(PictureLoader, AppliesExifOrientation) {
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    WriteFileBytes(At("turned.jpg"), testing::JpegWithOrientation(picture, 6));

    const QImage loaded = LoadPicture(At("turned.jpg"));
    ASSERT_EQ(loaded.size(), QSize(8, 16));
    EXPECT_LT(qGray(loaded.pixel(4, 3)), 40);
    EXPECT_GT(qGray(loaded.pixel(4, 12)), 215);
}

TEST_F(PictureLoader, RefusesWhatIsNoPicture) {
    WriteFileBytes(At("notes.jpg"), "just some text, not a picture\n");
    WriteFileBytes(At("empty.png"), "");
    ExpectRefused(At("notes.jpg"));
    ExpectRefused(At("empty.png"));
    ExpectRefused(At("missing.png"));
}

// Loading never waits for a pipe's writer nor reads a device without end.
TEST_F(PictureLoader, RefusesWhatIsNoRegularFileAtOnce) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("pipe.png")).constData(), 0644), 0);
    for (const QString& path : {At("pipe.png"), QStringLiteral("/dev/zero")})
        EXPECT_TRUE(ExpectRefused(path).endsWith(QStringLiteral("it is not a regular file")))
            << path.toStdString();
}

TEST(PictureFileExtensions, NameTheCommonPictureTypes) {
    const QStringList extensions = PictureFileExtensions();
    for (const char* extension : {"bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff", "webp"})
        EXPECT_TRUE(extensions.contains(QLatin1String(extension))) << extension;
    QStringList sorted = extensions;
    sorted.sort();
    EXPECT_EQ(extensions, sorted);
}

TEST_F(PictureLoader, RefusesAnOversizedPictureFromItsHeader) {
    WriteFileBytes(At("huge.png"), testing::PngHeaderClaiming(65535, 65535));
    const QString description = ExpectRefused(At("huge.png"));
    EXPECT_TRUE(description.contains(QStringLiteral("65535 x 65535"))) << description.toStdString();
}

}  // namespace
}  // namespace glyphcaster
