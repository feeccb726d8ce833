// Pictures the tests draw: small known pictures, PNG headers, JPEGs with an orientation.
#include "support/pictures.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <stdexcept>

#include "support/testfiles.h"

namespace glyphcaster::testing {

namespace {
// The CRC-32 that PNG chunks carry, computed bit by bit with the reflected polynomial, starting
// from all ones and inverted at the end.
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        // 0u - (crc & 1) is all ones when the bit shifted out is 1 and zero otherwise, so the
        // polynomial is mixed in only then, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Chunk layout: the data's length, the type, the data, then a CRC over the type and data only.
QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    return BigEndian32(static_cast<quint32>(data.size())) + type + data +
           BigEndian32(Crc32(type + data));
}
}  // namespace

QImage MakePicture(int width, int height, std::initializer_list<PixelAt> pixels) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const PixelAt& pixel : pixels) picture.setPixel(pixel.x, pixel.y, pixel.colour);
    return picture;
}

QImage SmallPicture() {
    return MakePicture(3, 3, {{1, 1, qRgb(0, 0, 0)}, {2, 2, qRgb(128, 128, 128)}});
}

QRgb Grey(int value) {
    return qRgb(value, value, value);
}

void SavePng(const QImage& picture, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) throw std::runtime_error("cannot encode test picture");
    WriteFileBytes(path, bytes);
}

QByteArray PngHeaderClaiming(quint32 width, quint32 height) {
    const QByteArray header =
        BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The IDAT chunk is empty, so a decoder that trusts the header's size finds no pixels to read.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", {}) +
           Chunk("IEND", {});
}

QByteArray JpegWithOrientation(const QImage& picture, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", 100)) throw std::runtime_error("cannot encode test JPEG");
    QByteArray tiff(
        "II*\x00\x08\x00\x00\x00"  // little-endian TIFF header, first IFD at 8
        "\x01\x00"                 // one entry
        "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"  // Orientation (SHORT)
        "\x00\x00\x00\x00",                                 // no next IFD
        26);
    // Byte 18 is the low byte of the entry's value in this little-endian block, so orientations 1
    // to 8 fit in it.
    tiff[18] = char(orientation);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // The APP1 length counts its own two bytes and the EXIF block, but not the marker.
    const int length = static_cast<int>(exif.size()) + 2;
    const QByteArray app1 =
        QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif;
    // The block goes right after the first two bytes, the JPEG start marker, and before the
    // encoder's own segments.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

void WriteScript(const QString& path, const QByteArray& body) {
    WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
    // Only the owner may read, write and run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace glyphcaster::testing
