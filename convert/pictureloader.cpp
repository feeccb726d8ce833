// Reads pictures by their content: libjpeg-turbo for plain JPEGs, the toolkit for the rest.
#include "convert/pictureloader.h"

#include <turbojpeg.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "convert/exiforientation.h"
#include "convert/pngdecoder.h"

namespace glyphcaster {

namespace {
// Qt refuses pictures above 128 MB by default (about 33 megapixels); our own pixel limit takes
// over, with room for a 32-bit picture at that limit and the decoder's own buffers.
constexpr int kAllocationLimitMegabytes =
    static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 128;

void RaiseAllocationLimitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMegabytes); });
}

// Inside the loader a failure carries the reason alone; the public functions name the picture.
[[noreturn]] void Refuse(const QString& reason) {
    throw Failure(reason);
}

void CheckPixelCount(const QSize& size) {
    if (IsTooLarge(size.width(), size.height()))
        Refuse(QString::fromStdString(TooLargeReason(size.width(), size.height())));
}

}  // namespace

QImage OverWhite(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Over white, a premultiplied channel p with coverage a becomes p + (255 - a).
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            const int uncovered = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + uncovered, qGreen(p) + uncovered, qBlue(p) + uncovered);
        }
    }
    result.reinterpretAsFormat(QImage::Format_RGB32);
    return result;
}

namespace {
QByteArray FormatFromSignature(QIODevice* device) {
    if (!device || !device->isOpen()) return {};
    const QByteArray head = device->peek(8);
    if (head.startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return "png";
    if (head.startsWith("BM")) return "bmp";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
    return {};
}
}  // namespace

QStringList PictureFileExtensions() {
    QStringList extensions;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        extensions << QString::fromLatin1(format).toLower();
    // Formats named otherwise than their files' most common extension.
    if (extensions.contains(QLatin1String("jpeg"))) extensions << QStringLiteral("jpg");
    if (extensions.contains(QLatin1String("tiff"))) extensions << QStringLiteral("tif");
    extensions.sort();
    extensions.removeDuplicates();
    return extensions;
}

void PrepareReader(QImageReader& reader) {
    RaiseAllocationLimitOnce();
    reader.setAutoTransform(true);
    if (reader.device() && !reader.device()->isOpen()) reader.device()->open(QIODevice::ReadOnly);
    const QByteArray format = FormatFromSignature(reader.device());
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
    }
}

namespace {
// Upright JPEG pictures are decoded by libjpeg-turbo straight into 32-bit RGB, which spares the
// toolkit's per-line conversion. Anything it does not take (EXIF orientation, CMYK, damaged
// data) goes the toolkit's way, which reports the reason.
// The smallest of libjpeg-turbo's scales that keeps at least the needed size; whole without one.
tjscalingfactor ScaleFor(int width, int height, const QSize& needed) {
    tjscalingfactor best{1, 1};
    if (needed.isEmpty()) return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue;  // never larger than the picture
        if (TJSCALED(width, f) < needed.width() || TJSCALED(height, f) < needed.height()) continue;
        if (TJSCALED(width, f) < TJSCALED(width, best)) best = f;
    }
    return best;
}

using JpegDecoder = std::unique_ptr<void, int (*)(tjhandle)>;

// The size of an upright JPEG from its header, read with the decoder that will decode it.
std::optional<QSize> ScalableJpegSize(tjhandle decoder, const QByteArray& bytes) {
    if (!decoder || !bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (JpegExifOrientation(data, std::size_t(bytes.size())) != 1) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decoder, data, static_cast<unsigned long>(bytes.size()), &width,
                            &height, &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<QImage> DecodePlainJpeg(const QByteArray& jpeg, const QSize& needed = QSize()) {
    if (!jpeg.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return std::nullopt;
    const JpegDecoder decoder(tjInitDecompress(), tjDestroy);
    const std::optional<QSize> full = ScalableJpegSize(decoder.get(), jpeg);
    if (!full) return std::nullopt;
    CheckPixelCount(*full);
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const tjscalingfactor scale = ScaleFor(full->width(), full->height(), needed);
    const int width = TJSCALED(full->width(), scale), height = TJSCALED(full->height(), scale);
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) Refuse(QString::fromStdString(NoMemoryReason(width, height)));
    // In memory, Format_RGB32 is B, G, R, 0xFF: libjpeg-turbo's BGRX with X set to 0xFF.
    if (tjDecompress2(decoder.get(), data, static_cast<unsigned long>(jpeg.size()), picture.bits(),
                      width, int(picture.bytesPerLine()), height, TJPF_BGRX, 0) == 0)
        return picture;
    // Data cut short decodes "successfully" into rows of filler: refused, as any damage is. Other
    // warnings (extraneous bytes some cameras write) leave a whole picture and go the toolkit's
    // way.
    const QString said = QString::fromLatin1(tjGetErrorStr2(decoder.get()));
    if (tjGetErrorCode(decoder.get()) == TJERR_WARNING &&
        said.contains(QLatin1String("Premature end")))
        Refuse(QStringLiteral("the picture could not be read completely: ") + said);
    return std::nullopt;
}
}  // namespace

namespace {
QByteArray ReadWholeFile(const QString& path) {
    Outcome<QByteArray> bytes = ReadRegularFile(path);
    if (!bytes) Refuse(bytes.failure());
    return std::move(bytes).value();
}

// Uncompressed 24-bit BMPs (what the resize helpers leave in the working copy) are turned into
// 32-bit RGB here in one pass, several times quicker than the toolkit's reader and with the same
// pixels. Any other kind of BMP goes the toolkit's way.
std::optional<QImage> DecodePlainBmp(const QByteArray& bmp) {
    constexpr qsizetype kHeaderSize = 54;
    if (bmp.size() < kHeaderSize || !bmp.startsWith("BM")) return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bmp.constData());
    const quint32 offset = qFromLittleEndian<quint32>(data + 10);
    const qint32 width = qFromLittleEndian<qint32>(data + 18);
    const qint32 signedHeight = qFromLittleEndian<qint32>(data + 22);
    if (qFromLittleEndian<quint32>(data + 14) != 40 || qFromLittleEndian<quint16>(data + 26) != 1 ||
        qFromLittleEndian<quint16>(data + 28) != 24 || qFromLittleEndian<quint32>(data + 30) != 0)
        return std::nullopt;
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return std::nullopt;
    const qint64 height = signedHeight < 0 ? -qint64(signedHeight) : signedHeight;
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    if (IsTooLarge(width, height) || offset < kHeaderSize ||
        qint64(offset) + stride * height > bmp.size())
        return std::nullopt;
    QImage picture(width, int(height), QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    const bool topDown = signedHeight < 0;
    for (qint64 y = 0; y < height; ++y) {
        const uchar* in = data + offset + stride * (topDown ? y : height - 1 - y);
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
        for (qint32 x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
    }
    return picture;
}

// needed: see DecodePictureBytesAtLeast; empty for the whole picture.
QImage Decode(const QByteArray& bytes, const QSize& needed = QSize()) {
    if (std::optional<QImage> jpeg = DecodePlainJpeg(bytes, needed)) return *jpeg;
    if (std::optional<QImage> bmp = DecodePlainBmp(bytes)) return *bmp;
    if (IsPngTheToolkitMisreads(bytes)) {
        const Outcome<QImage> picture = DecodeRgb16WithTransparentColour(bytes);
        if (!picture) Refuse(picture.failure());
        return OverWhite(picture.value());
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    PrepareReader(reader);
    if (!reader.canRead()) Refuse(reader.errorString());
    const QSize announced = reader.size();
    if (announced.isValid()) CheckPixelCount(announced);
    QImage picture;
    if (!reader.read(&picture)) {
        // The toolkit's reader says only "Unable to read image data" when it had no room.
        if (announced.isValid() && QImage(announced, QImage::Format_ARGB32).isNull())
            Refuse(QString::fromStdString(NoMemoryReason(announced.width(), announced.height())));
        Refuse(reader.errorString());
    }
    CheckPixelCount(picture.size());
    return OverWhite(picture);
}

}  // namespace

Outcome<QByteArray> ReadPictureBytes(const QString& path) {
    return Attempt([&] { return ReadWholeFile(path); });
}

Outcome<QImage> DecodePictureBytes(const QByteArray& bytes) {
    return Attempt([&] { return Decode(bytes); });
}

std::optional<QSize> ScalableJpegSize(const QByteArray& bytes) {
    if (!bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return std::nullopt;
    const JpegDecoder decoder(tjInitDecompress(), tjDestroy);
    return ScalableJpegSize(decoder.get(), bytes);
}

Outcome<QImage> DecodePictureBytesAtLeast(const QByteArray& bytes, const QSize& needed) {
    return Attempt([&] { return Decode(bytes, needed); });
}

Outcome<QImage> ReadPicture(const QString& path) {
    return Attempt([&] { return Decode(ReadWholeFile(path)); });
}

}  // namespace glyphcaster
