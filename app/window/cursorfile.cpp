// Reads the hot spot of a cursor file's first picture.
#include "app/window/cursorfile.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include "common/failure.h"

namespace glyphcaster {

namespace {
// A cursor file starts with a directory: reserved 0, type 2, the count of pictures, then one
// 16-byte entry per picture whose bytes 4 to 7 hold the hot spot's x and y.
constexpr int kDirectorySize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kCursorType = 2;
}  // namespace

std::optional<QPoint> CursorFileHotSpot(const QByteArray& bytes) {
    if (bytes.size() < kDirectorySize + kEntrySize) return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint16>(data) != 0 ||
        qFromLittleEndian<quint16>(data + 2) != kCursorType ||
        qFromLittleEndian<quint16>(data + 4) == 0)
        return std::nullopt;
    const uchar* entry = data + kDirectorySize;
    return QPoint(qFromLittleEndian<quint16>(entry + 4), qFromLittleEndian<quint16>(entry + 6));
}

QCursor LoadCursorFile(const QString& path) {
    const QPixmap image(path);
    if (image.isNull())
        throw Failure(QStringLiteral("Cannot load the pointer image \"%1\".").arg(path));
    QFile file(path);
    const std::optional<QPoint> hotSpot =
        file.open(QIODevice::ReadOnly) ? CursorFileHotSpot(file.read(kDirectorySize + kEntrySize))
                                       : std::nullopt;
    if (!hotSpot) return QCursor(image);
    return QCursor(image, hotSpot->x(), hotSpot->y());
}

}  // namespace glyphcaster
