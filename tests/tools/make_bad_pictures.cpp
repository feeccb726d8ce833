// make-bad-pictures FOLDER: writes the corpus of damaged and hostile pictures that the tests
// (and the fuzzer, as its seeds) feed to the program. Each file is named after the fault it
// shows. The corpus is kept in tests/data/bad; run this again only to change it.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>

#include "support/cmykjpeg.h"

namespace {

// A failed save is not reported; the result is then whatever the buffer holds, possibly nothing.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Every channel stays within 0..252: x*4 and y*4 reach 63*4 = 252, and (x+y)*2 reaches 126*2 =
// 252.
QImage Sample() {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

// Writes the value's sizeof(T) bytes lowest first. Big below writes them highest first, the order
// PNG and JPEG headers use.
template <typename T>
QByteArray Little(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
template <typename T>
QByteArray Big(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The reflected CRC-32 used by PNG. (0u - (crc & 1u)) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in only then. The start value and final inversion are the
// standard's.
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    // A PNG chunk is its data length, type, data, then the CRC over type and data only, not over
    // the length.
    return Big<quint32>(quint32(data.size())) + type + data + Big<quint32>(Crc32(type + data));
}

QByteArray HugePng() {
    // The header chunk claims 65535 by 65535 while the only data chunk is empty, so no pixels back
    // the claimed size.
    const QByteArray header =
        Big<quint32>(65535) + Big<quint32>(65535) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", {}) +
           PngChunk("IEND", {});
}

// A real JPEG whose frame header is rewritten to claim 65535 x 65535.
QByteArray HugeJpeg() {
    QByteArray jpeg = Encoded(Sample(), "JPEG");
    // Scans for the first 0xFF 0xC0 or 0xFF 0xC2 frame marker. After it come a two-byte length and
    // a one-byte precision, so height and width start at i + 5. The bound i + 9 < size keeps all
    // four replaced bytes inside. With no such marker the picture is returned unchanged.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (quint8(jpeg[i]) == 0xFF &&
            (quint8(jpeg[i + 1]) == 0xC0 || quint8(jpeg[i + 1]) == 0xC2)) {
            jpeg.replace(i + 5, 4, Big<quint16>(65535) + Big<quint16>(65535));
            break;
        }
    }
    return jpeg;
}

QByteArray HugeGif() {
    // The screen and the single image after the "," separator, placed at 0,0, both claim 65535 by
    // 65535 in little-endian order.
    return QByteArray("GIF89a") + Little<quint16>(65535) + Little<quint16>(65535) +
           QByteArray("\x00\x00\x00", 3) + QByteArray(",", 1) + Little<quint16>(0) +
           Little<quint16>(0) + Little<quint16>(65535) + Little<quint16>(65535) +
           QByteArray("\x00\x08\x02\x4c\x01\x00;", 7);
}

QByteArray BmpHeader(qint32 width, qint32 height, quint16 bits, quint32 dataOffset,
                     quint32 coloursUsed) {
    // The size field claims dataOffset + 64, which matches the 64 bytes the corpus appends after
    // each header built with a 54-byte offset.
    return QByteArray("BM") + Little<quint32>(dataOffset + 64) + Little<quint32>(0) +
           Little<quint32>(dataOffset) + Little<quint32>(40) + Little<qint32>(width) +
           Little<qint32>(height) + Little<quint16>(1) + Little<quint16>(bits) +
           Little<quint32>(0) + Little<quint32>(0) + Little<quint32>(2835) + Little<quint32>(2835) +
           Little<quint32>(coloursUsed) + Little<quint32>(0);
}

QByteArray HugeTiff() {
    auto entry = [](quint16 tag, quint16 type, quint32 value) {
        return Little<quint16>(tag) + Little<quint16>(type) + Little<quint32>(1) +
               Little<quint32>(value);
    };
    // Each entry is 12 bytes: tag, type, a count of 1 and the value. The leading count of 8
    // matches the eight entries, and the zero after them ends the chain. Sixteen bytes of data
    // follow the table.
    QByteArray ifd = Little<quint16>(8) + entry(256, 4, 65535) + entry(257, 4, 65535) +
                     entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, 8) +
                     entry(278, 4, 65535) + entry(279, 4, 16) + Little<quint32>(0);
    return QByteArray("II*\0", 4) + Little<quint32>(8) + ifd + QByteArray(16, '\x80');
}

QByteArray HugeWebp() {
    // An extended WebP whose canvas claims 65535 x 65535 (sizes stored minus one, in 24 bits).
    const QByteArray vp8x = QByteArray("VP8X") + Little<quint32>(10) + QByteArray(4, '\0') +
                            Little<quint32>(65534).left(3) + Little<quint32>(65534).left(3);
    // The VP8X chunk declares 10 bytes: four of flags, then two 3-byte sizes cut from 32-bit
    // values. The whole chunk is 4 + 4 + 4 + 3 + 3 = 18 bytes.
    const QByteArray body = QByteArray("WEBP") + vp8x;
    // The RIFF size counts everything after itself: "WEBP" plus the chunk, 4 + 18 = 22.
    return QByteArray("RIFF") + Little<quint32>(quint32(body.size())) + body;
}

QByteArray BogusIco() {
    // Six header bytes are followed by five 16-byte entries, so the first entry starts at 6 and
    // the second at 22. Offsets 6 and 22 point back into the entry table, 0 into the header, and
    // 0xFFFFFFF0 and 200000 far past the 126-byte file. Each entry also claims 0x7FFFFFFF bytes.
    QByteArray ico = Little<quint16>(0) + Little<quint16>(1) + Little<quint16>(5);
    const quint32 offsets[] = {0xFFFFFFF0u, 6, 200000, 22, 0};
    for (quint32 offset : offsets)
        ico += QByteArray("\x00\x00\x00\x00", 4) + Little<quint16>(1) + Little<quint16>(32) +
               Little<quint32>(0x7FFFFFFF) + Little<quint32>(offset);
    return ico + QByteArray(40, '\x01');
}

// A valid 1 x 1 GIF (Qt writes no GIF), to be cut short.
QByteArray TinyGif() {
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal
    // early.
    return QByteArray(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
        43);
}

// A flat grey image of the given size; its uniform rows keep the 100000-pixel strips small once
// encoded.
QImage Strip(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(128);
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The output folder must already exist. A file that cannot be fully written ends the run with
    // 1, and the files written before it stay.
    if (argc != 2) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each truncated entry keeps a prefix of a valid encoding: 60% of the JPEG, half of the PNG
    // and of the CMYK JPEG, the first 36 of the GIF's 43 bytes and the first 500 bytes of the BMP.
    const QByteArray jpeg = Encoded(Sample(), "JPEG"), png = Encoded(Sample(), "PNG");
    const QByteArray cmyk = glyphcaster::testing::CmykJpeg(64, 64);
    // -2147483647 - 1 spells the lowest int, because the literal 2147483648 does not fit in an
    // int.
    const std::pair<const char*, QByteArray> corpus[] = {
        {"zero-bytes.jpg", {}},
        {"text-named.jpg", "This is a note, not a picture.\n"},
        {"truncated.jpg", jpeg.left(jpeg.size() * 6 / 10)},
        {"truncated.png", png.left(png.size() / 2)},
        {"truncated.gif", TinyGif().left(36)},
        {"truncated-cmyk.jpg", cmyk.left(cmyk.size() / 2)},
        {"truncated.bmp", Encoded(Sample(), "BMP").left(500)},
        {"huge-header.png", HugePng()},
        {"huge-header.jpg", HugeJpeg()},
        {"huge-header.gif", HugeGif()},
        {"huge-header.bmp", BmpHeader(65535, 65535, 24, 54, 0) + QByteArray(64, '\x7f')},
        {"huge-header.tiff", HugeTiff()},
        {"huge-header.webp", HugeWebp()},
        {"bmp-zero-palette.bmp", BmpHeader(16, 16, 8, 54, 0) + QByteArray(64, '\x05')},
        {"bmp-negative-height.bmp",
         BmpHeader(16, -2147483647 - 1, 24, 54, 0) + QByteArray(64, '\x7f')},
        {"ico-bogus-entries.ico", BogusIco()},
        {"wide-100000x1.png", Encoded(Strip(100000, 1), "PNG")},
        {"tall-1x100000.png", Encoded(Strip(1, 100000), "PNG")},
    };
    for (const auto& [name, bytes] : corpus) {
        QFile file(out.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
        // Names are padded to 26 columns and sizes to 6 so the listing lines up.
        std::printf("%-26s %6lld bytes\n", name, static_cast<long long>(bytes.size()));
    }
    return 0;
}
