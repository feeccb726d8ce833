// Tests of the picture loader: formats by content, transparency, orientation, damage, scaled
// decoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "art/renderer.h"
#include "common/failure.h"
#include "convert/pictureloader.h"
#include "convert/reduction.h"
#include "support/cmykjpeg.h"
#include "support/loadpicture.h"
#include "support/pictures.h"
#include "support/png16.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::WriteFileBytes;

class PictureLoader : public ::testing::Test {
protected:
    QString At(const QString& name) const { return dir_.filePath(name); }

    QString ExpectRefused(const QString& path) {
        try {
            testing::LoadPicture(path);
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
    const QImage picture = testing::LoadPicture(At("really-a-png.jpg"));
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
    const QImage loaded = testing::LoadPicture(At("alpha.png"));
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

    const QImage loaded = testing::LoadPicture(At("turned.jpg"));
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

QImage Gradient(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, 90));
    return photo;
}

QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, 90);
    return bytes;
}

// A GIF of four colours whose pixels are stored without compression: a clear code before every
// two pixels keeps the codes 3 bits wide. Interlaced, its rows come in four passes.
QByteArray UncompressedGif(int width, int height, bool interlaced) {
    QByteArray gif("GIF89a");
    auto little16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    little16(width);
    little16(height);
    gif.append(char(0x81));  // a table of 2^(1 + 1) colours follows
    gif.append(2, '\0');
    gif.append(QByteArray("\x00\x00\x00\x80\x80\x80\xFF\xFF\xFF\xFF\x00\x00", 12));
    gif.append(',');
    little16(0);
    little16(0);
    little16(width);
    little16(height);
    gif.append(char(interlaced ? 0x40 : 0));
    constexpr int kClear = 4, kEnd = 5;
    gif.append(char(2));  // the least code size
    QByteArray packed;
    quint32 pending = 0;
    int bits = 0;
    auto put = [&](int code) {
        pending |= quint32(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, pending >>= 8) packed.append(char(pending & 0xFF));
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0) put(kClear);
        put((i / width + i % width) % 4);
    }
    put(kEnd);
    if (bits > 0) packed.append(char(pending & 0xFF));
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

// A picture whose data is cut short (a download that stopped) is refused as such, never filled
// up with grey or black rows: JPEGs of every kind (those libjpeg-turbo decodes, and CMYK or
// turned ones the toolkit does), BMPs and GIFs (interlaced ones too), whole or reduced.
TEST(PicturesCutShort, AreRefusedAsCutShortWholeOrReduced) {
    const struct {
        const char* kind;
        QByteArray whole;
        qsizetype kept;  // bytes left of it
    } cases[] = {
        {"RGB JPEG", Encoded(Gradient(64, 48), "JPEG"), -1},
        {"CMYK JPEG", testing::CmykJpeg(64, 48), -1},
        {"JPEG turned by EXIF", testing::JpegWithOrientation(Gradient(64, 48), 6), -1},
        {"24-bit BMP", Encoded(Gradient(64, 48), "BMP"), 500},
        {"8-bit BMP", Encoded(Gradient(64, 48).convertToFormat(QImage::Format_Indexed8), "BMP"),
         -1},
        {"GIF", UncompressedGif(64, 48, false), -1},
        {"interlaced GIF", UncompressedGif(64, 48, true), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_GT(c.whole.size(), 600);
        const Outcome<QImage> whole = DecodePictureBytes(c.whole);
        ASSERT_TRUE(whole) << whole.failure().toStdString();
        EXPECT_EQ(whole.value().size().width() * whole.value().size().height(), 64 * 48);
        EXPECT_TRUE(LoadReduced(c.whole, Reduction::Half));
        const QByteArray cut = c.whole.left(c.kept > 0 ? c.kept : c.whole.size() / 2);
        for (const Outcome<QImage>& refused :
             {DecodePictureBytes(cut), LoadReduced(cut, Reduction::Half)}) {
            EXPECT_FALSE(refused);
            if (refused) continue;
            EXPECT_TRUE(refused.failure().startsWith("the picture could not be read completely"))
                << refused.failure().toStdString();
        }
    }
}

// Bytes this process has read so far, as the system counts them.
qint64 BytesReadByThisProcess() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A large file is looked at by its start before it is read: a video named as a picture (1 GB,
// sparse, so the test writes nothing) fails at once, and so does one that begins as a picture but
// is larger than any picture the program converts; neither is read whole.
TEST_F(PictureLoader, ALargeFileIsRefusedByItsStartWithoutBeingReadWhole) {
    constexpr qint64 kGigabyte = qint64(1) << 30;
    const struct {
        const char* name;
        QByteArray start;
        const char* reason;  // what the refusal says, in part
    } cases[] = {
        {"video.jpg",
         QByteArray("\0\0\0\x20"
                    "ftypisom",
                    12),
         ""},
        {"huge.png", QByteArray("\x89PNG\r\n\x1A\n"), "larger than any picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(At(c.name), c.start);
        QFile file(At(c.name));
        ASSERT_TRUE(file.resize(kGigabyte));
        const qint64 before = BytesReadByThisProcess();
        ASSERT_GE(before, 0);
        EXPECT_TRUE(ExpectRefused(At(c.name)).contains(QLatin1String(c.reason)));
        EXPECT_LT(BytesReadByThisProcess() - before, 64 << 20);
    }
}

// Loading never waits for a pipe's writer nor reads a device without end.
TEST_F(PictureLoader, RefusesWhatIsNoRegularFileAtOnce) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("pipe.png")).constData(), 0644), 0);
    for (const QString& path : {At("pipe.png"), QStringLiteral("/dev/zero")})
        EXPECT_TRUE(ExpectRefused(path).endsWith(QStringLiteral("it is not a regular file")))
            << path.toStdString();
}

// The toolkit scrambles 16-bit RGB PNGs with a transparent colour; the program's own decoder reads
// them. Row 1 of this 4 x 2 picture samples, with the ramp " .:+H#W@":
//   opaque grey 51657 (201 in 8 bits): 603 / 765 = 0.788, floor(0.788 * 7) = 5, ":"
//   the transparent colour, grey 4112: white over white, " " (opaque it would be "@")
//   opaque green 32896 (128): 128 / 765 = 0.167, floor(1.17) = 1, "W"
TEST_F(PictureLoader, ReadsA16BitRgbPngWithATransparentColour) {
    using testing::Rgb16;
    const Rgb16 grey{51657, 51657, 51657}, clear{4112, 4112, 4112}, green{0, 32896, 0};
    const Rgb16 black{0, 0, 0};
    WriteFileBytes(At("deep.png"),
                   testing::Rgb16PngWithTransparentColour(
                       4, 2, {black, black, black, black, black, grey, clear, green}, clear));
    const QImage picture = testing::LoadPicture(At("deep.png"));
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" .:+H#W@"); };
    EXPECT_EQ(RenderText(picture, hooks), std::optional<QByteArray>(": W\r\n\r\n"));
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

// Needed only so large, a plain JPEG is decoded at the smallest of libjpeg-turbo's scales (eighths)
// that keeps the size: 800 x 600 for 161 x 61 is 1/4 (200 x 150; 1/8 gives 100 across). A JPEG
// turned by its EXIF orientation, one needed larger than it is, and other formats come whole.
TEST_F(PictureLoader, DecodesOnlyThePixelsAWidthNeeds) {
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(qRgb(90, 140, 200));
    QByteArray plain;
    QBuffer buffer(&plain);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPG"));
    const QByteArray turned = testing::JpegWithOrientation(photo, 6);
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && photo.save(&pngBuffer, "PNG"));
    const struct {
        const char* what;
        const QByteArray& bytes;
        QSize needed, decoded;
    } cases[] = {
        {"plain, 161 x 61", plain, {161, 61}, {200, 150}},
        {"plain, 301 x 10: 3/8 gives 300 across, so 1/2", plain, {301, 10}, {400, 300}},
        {"plain, 10 x 151: 1/4 gives 150 down, so 3/8", plain, {10, 151}, {300, 225}},
        {"plain, larger than it", plain, {900, 10}, {800, 600}},
        {"plain, nothing asked", plain, {}, {800, 600}},
        {"turned", turned, {161, 61}, {600, 800}},
        {"png", png, {161, 61}, {800, 600}},
    };
    for (const auto& c : cases) {
        const Outcome<QImage> picture = DecodePictureBytesAtLeast(c.bytes, c.needed);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture.value().size(), c.decoded) << c.what;
        EXPECT_EQ(picture.value().format(), QImage::Format_RGB32) << c.what;
    }
    EXPECT_EQ(ScalableJpegSize(plain), QSize(800, 600));
    EXPECT_EQ(ScalableJpegSize(turned), std::nullopt);
    EXPECT_EQ(ScalableJpegSize(png), std::nullopt);
}

}  // namespace
}  // namespace glyphcaster
