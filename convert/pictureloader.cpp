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
#include "convert/pixels.h"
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
    if (!picture.hasAlphaChannel()) return ConvertedHere(picture, QImage::Format_RGB32);
    QImage result = ConvertedHere(picture, QImage::Format_ARGB32_Premultiplied);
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

bool BeginsAsAPicture(const QByteArray& start) {
    if (start.startsWith("\xFF\xD8\xFF") || start.startsWith("\x89PNG\r\n\x1A\n") ||
        start.startsWith("GIF87a") || start.startsWith("GIF89a") ||
        start.startsWith(QByteArray("II*\0", 4)) || start.startsWith(QByteArray("MM\0*", 4)))
        return true;
    if (start.startsWith("RIFF") && start.mid(8, 4) == "WEBP") return true;
    // "BM" alone may begin a line of text: a BMP's header size follows, in bytes no text has.
    if (start.size() < kPictureSignatureBytes || !start.startsWith("BM")) return false;
    const quint32 headerSize =
        qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(start.constData()) + 14);
    for (const quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (headerSize == known) return true;
    return false;
}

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

namespace {
// The toolkit makes a reader's handler under a lock of its own, which it never releases when an
// allocation fails meanwhile (its code unwinds without releasing locks): every later reader would
// wait for that lock for ever. So handlers are made one at a time, and once memory ran out while
// one was made, none is made again in this process: each picture that needs one fails at once.
std::mutex handlerMaking;
bool readersLost = false;
}  // namespace

bool PrepareReader(QImageReader& reader) {
    RaiseAllocationLimitOnce();
    reader.setAutoTransform(true);
    if (reader.device() && !reader.device()->isOpen()) reader.device()->open(QIODevice::ReadOnly);
    const QByteArray format = FormatFromSignature(reader.device());
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
    }
    const std::lock_guard<std::mutex> making(handlerMaking);
    if (readersLost)
        Refuse(
            QStringLiteral("memory ran out while the picture reader was made for an earlier "
                           "picture, which leaves it unusable until the program starts again"));
    try {
        return reader.canRead();
    } catch (const std::bad_alloc&) {
        readersLost = true;
        throw;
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
        Refuse(TruncatedReason(said));
    return std::nullopt;
}

QString CutShort() {
    return QStringLiteral("it ends before the marker that ends a JPEG picture");
}

// Walks a JPEG's markers to the end of its last scan: segments by their lengths, a scan's
// entropy-coded data up to the next marker that is neither a stuffed 0xFF nor a restart.
std::optional<QString> JpegTruncation(const uchar* data, qsizetype size) {
    qsizetype at = 2;
    for (;;) {
        if (at >= size) return CutShort();
        if (data[at] != 0xFF) return std::nullopt;  // no marker where one must be: damage
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) return CutShort();
        const uchar code = data[at++];
        if (code == 0xD9) return std::nullopt;                         // the end of the picture
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // markers without a length
        if (at + 2 > size) return CutShort();
        const int length = (data[at] << 8) | data[at + 1];
        if (length < 2) return std::nullopt;
        at += length;
        if (code != 0xDA) continue;
        for (;;) {
            const auto* mark = static_cast<const uchar*>(
                at < size ? std::memchr(data + at, 0xFF, std::size_t(size - at)) : nullptr);
            if (!mark || mark + 1 >= data + size) return CutShort();
            at = mark - data;
            const uchar next = mark[1];
            if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
            at += next == 0xFF ? 1 : 2;
        }
    }
}

// A BMP's rows, uncompressed, take a known number of bytes after their offset; compressed ones
// as many as the header says, where it says.
std::optional<QString> BmpTruncation(const uchar* data, qsizetype size) {
    constexpr qsizetype kFileHeader = 14;
    if (size < kFileHeader + 12) return std::nullopt;
    const qint64 offset = qFromLittleEndian<quint32>(data + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(data + kFileHeader);
    qint64 width = 0, height = 0, bits = 0, compression = 0, imageBytes = 0;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(data + 18);
        height = qFromLittleEndian<quint16>(data + 20);
        bits = qFromLittleEndian<quint16>(data + 24);
    } else if (infoSize >= 40 && size >= kFileHeader + 40) {
        width = qFromLittleEndian<qint32>(data + 18);
        height = std::abs(qint64(qFromLittleEndian<qint32>(data + 22)));
        bits = qFromLittleEndian<quint16>(data + 28);
        compression = qFromLittleEndian<quint32>(data + 30);
        imageBytes = qFromLittleEndian<quint32>(data + 34);
    } else {
        return std::nullopt;
    }
    constexpr qint64 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    const qint64 afterOffset = size - offset;  // below 0 for an offset past the end
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        if (width <= 0 || height <= 0 || bits <= 0 || bits > 32) return std::nullopt;
        // Rows times their bytes, as a header may announce them, can be past any integer: the
        // rows the file has room for are counted instead.
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (afterOffset >= 0 && height <= afterOffset / rowBytes) return std::nullopt;
    } else if ((compression == kRle8 || compression == kRle4) && imageBytes > 0) {
        if (imageBytes <= afterOffset) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return QStringLiteral("it ends before its last row");
}

// A GIF's blocks, walked by their lengths to its trailer: a file that ends inside one (in the
// middle of a picture's data, say) is cut short. One whose last block is whole but lacks the
// trailer is taken as whole, as readers take it.
std::optional<QString> GifTruncation(const uchar* data, qsizetype size) {
    const QString cut = QStringLiteral("it ends before the last of its picture data");
    constexpr qsizetype kScreenDescriptorEnd = 13;
    if (size < kScreenDescriptorEnd) return cut;
    auto tableBytes = [](uchar flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    qsizetype at = kScreenDescriptorEnd + tableBytes(data[10]);
    // Sub-blocks, each its length and then its bytes, up to an empty one; false when cut.
    auto skipSubBlocks = [&] {
        for (;;) {
            if (at >= size) return false;
            const uchar length = data[at];
            at += 1 + length;
            if (length == 0) return at <= size;
            if (at > size) return false;
        }
    };
    while (at < size) {
        const uchar block = data[at];
        if (block == 0x3B) return std::nullopt;  // the trailer
        if (block == 0x21) {                     // an extension: its label, then sub-blocks
            at += 2;
            if (!skipSubBlocks()) return cut;
        } else if (block == 0x2C) {  // a picture: its descriptor, colours, code size, data
            constexpr qsizetype kDescriptor = 10;
            if (at + kDescriptor + 1 > size) return cut;
            at += kDescriptor + tableBytes(data[at + 9]) + 1;
            if (!skipSubBlocks()) return cut;
        } else {
            return std::nullopt;  // no block where one must be: damage, which the reader judges
        }
    }
    return at == size ? std::nullopt : std::optional<QString>(cut);
}
}  // namespace

QString ReadFailure(const QImageReader& reader, const QSize& announced) {
    // The toolkit's reader says only "Unable to read image data" when it had no room.
    if (announced.isValid() && QImage(announced, QImage::Format_ARGB32).isNull())
        return QString::fromStdString(NoMemoryReason(announced.width(), announced.height()));
    return reader.errorString();
}

QString TruncatedReason(const QString& why) {
    return QStringLiteral("the picture could not be read completely: ") + why;
}

std::optional<QString> TruncationOf(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return JpegTruncation(data, bytes.size());
    if (bytes.startsWith("BM")) return BmpTruncation(data, bytes.size());
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return GifTruncation(data, bytes.size());
    return std::nullopt;
}

namespace {
// The start of a file looked at before the rest is read: enough for any format's reader to know
// its own.
constexpr qint64 kStartBytes = 1 << 20;
// No picture this program converts takes more bytes than this: its pixels at 16 bits for each of
// four channels, with room for what a file holds besides (previews, profiles, notes).
constexpr qint64 kMaxPictureFileBytes = kMaxPicturePixels * 8 + (qint64(64) << 20);

// Why a file's start is no picture any reader takes: the words the reader gives.
std::optional<QString> RefusalOfStart(const QByteArray& start) {
    if (BeginsAsAPicture(start)) return std::nullopt;
    QBuffer buffer;
    buffer.setData(start);
    QImageReader reader(&buffer);
    if (PrepareReader(reader)) return std::nullopt;
    return reader.errorString();
}

QString TooLargeFile() {
    return QStringLiteral("the file is larger than any picture this program converts (%1 MB)")
        .arg(kMaxPictureFileBytes >> 20);
}

// A file is read only once its start is a picture's, and never past what a picture can take: a
// large video or archive among the pictures fails at once, without being read.
QByteArray ReadWholeFile(const QString& path) {
    Outcome<QByteArray> bytes = ReadRegularFileAfterItsStart(
        path, kStartBytes, kMaxPictureFileBytes, RefusalOfStart, TooLargeFile());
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
    const std::optional<QString> cut = TruncationOf(bytes);
    if (!PrepareReader(reader)) Refuse(cut ? TruncatedReason(*cut) : reader.errorString());
    const QSize announced = reader.size();
    if (announced.isValid()) CheckPixelCount(announced);
    if (cut) Refuse(TruncatedReason(*cut));
    QImage picture;
    if (!reader.read(&picture)) Refuse(ReadFailure(reader, announced));
    CheckPixelCount(picture.size());
    return OverWhite(picture);
}

}  // namespace

std::optional<QString> RefusalOfPictureFile(const QString& path) {
    const Outcome<QByteArray> start = ReadFileStart(path, kStartBytes);
    if (!start) return start.failure();
    if (std::optional<QString> refusal = RefusalOfStart(start.value())) return refusal;
    if (CheckOpening(path).size > kMaxPictureFileBytes) return TooLargeFile();
    return std::nullopt;
}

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
