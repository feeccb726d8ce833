// glyphcaster-resize-qt: reduces a picture in place, in any format the toolkit reads. The
// resize helper hands every picture it has no quicker way for over to this program.
//
//   glyphcaster-resize-qt -resize 50% 50% FILE
//
// Decodes at the reduced size where the format allows it (JPEG's scaled decoding), scales the
// rest smoothly, composites transparency over white (as the program's loader would) and writes
// the result back to FILE as an uncompressed BMP, whatever FILE's name says: lossless, and
// the quickest to write and to read back.
// Exit codes: 0 done, 2 wrong arguments, 3 the picture cannot be read, 4 it cannot be written.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>
#include <optional>

#include "common/failure.h"
#include "common/fileops.h"
#include "convert/pictureloader.h"
#include "convert/pngdecoder.h"

namespace {

std::optional<int> Percentage(const char* argument) {
    const QString text = QString::fromLocal8Bit(argument);
    if (!text.endsWith(u'%')) return std::nullopt;
    bool ok = false;
    const int value = text.chopped(1).toInt(&ok);
    if (!ok || value < 1 || value > 100) return std::nullopt;
    return value;
}

// Rounded up, as JPEG's scaled decoding rounds.
int Scaled(int length, int percent) {
    return qMax(1, int((qint64(length) * percent + 99) / 100));
}

int Fail(int code, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return code;
}

// Writes the reduced picture, composited over white, over the file as an uncompressed BMP.
int WriteReduced(const QImage& reduced, const QString& path) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(glyphcaster::OverWhite(reduced)))
        return Fail(4, QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString()));
    try {
        glyphcaster::ReplaceFileContents(encoded, path, glyphcaster::Durability::Unsynced);
    } catch (const glyphcaster::Failure& failure) {
        return Fail(4, failure.description());
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);  // finds the picture format plugins
    if (argc != 5 || qstrcmp(argv[1], "-resize") != 0)
        return Fail(2, QStringLiteral("usage: glyphcaster-resize-qt -resize W% H% FILE"));
    const std::optional<int> across = Percentage(argv[2]);
    const std::optional<int> down = Percentage(argv[3]);
    if (!across || !down)
        return Fail(2, QStringLiteral("the sizes must be percentages from 1% to 100%"));
    const QString path = QString::fromLocal8Bit(argv[4]);

    // Pictures the toolkit's reader gets wrong are decoded by the program's own decoder and then
    // scaled the way the toolkit's reader scales the rest.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (glyphcaster::IsPngTheToolkitMisreads(bytes)) {
            QImage picture;
            try {
                picture = glyphcaster::DecodeRgb16WithTransparentColour(bytes, path);
            } catch (const glyphcaster::Failure& failure) {
                return Fail(3, failure.description());
            }
            const QSize reduced(Scaled(picture.width(), *across), Scaled(picture.height(), *down));
            return WriteReduced(
                picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), path);
        }
    }

    QImageReader reader(path);
    glyphcaster::PrepareReader(reader);
    const QSize size = reader.size();
    if (!size.isValid())
        return Fail(3, QStringLiteral("cannot read %1: %2").arg(path, reader.errorString()));
    if (qint64(size.width()) * size.height() > glyphcaster::kMaxPicturePixels)
        return Fail(3, QStringLiteral("%1 is too large to reduce (%2 x %3 pixels)")
                           .arg(path)
                           .arg(size.width())
                           .arg(size.height()));
    reader.setScaledSize(QSize(Scaled(size.width(), *across), Scaled(size.height(), *down)));
    QImage reduced;
    if (!reader.read(&reduced))
        return Fail(3, QStringLiteral("cannot read %1: %2").arg(path, reader.errorString()));
    return WriteReduced(reduced, path);
}
