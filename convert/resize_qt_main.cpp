// glyphcaster-resize-qt: reduces a picture in place, in any format the toolkit reads (arguments
// and exit codes in resizehelper.h). The resize helper hands every picture it has no quicker way
// for over to this program.
//
// Decodes at the reduced size where the format allows it (JPEG's scaled decoding), scales the
// rest smoothly, composites transparency over white (as the program's loader would) and writes
// the result back as an uncompressed BMP, whatever the file's name says: lossless, and the
// quickest to write and to read back.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "convert/limits.h"
#include "convert/pictureloader.h"
#include "convert/pngdecoder.h"
#include "convert/resizehelper.h"

namespace {

namespace helper = glyphcaster::resizehelper;

QSize Reduced(const QSize& size, const helper::Request& request) {
    return {helper::ScaledLength(size.width(), request.across),
            helper::ScaledLength(size.height(), request.down)};
}

// Writes the reduced picture, composited over white, over the file as an uncompressed BMP.
int WriteReduced(const QImage& reduced, const std::string& path) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(glyphcaster::OverWhite(reduced)))
        return helper::Fail(helper::kUnwritable, writer.errorString().toStdString());
    std::string reason;
    if (!helper::ReplaceFile(path, {encoded.begin(), encoded.end()}, reason))
        return helper::Fail(helper::kUnwritable, reason);
    return helper::kDone;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);  // finds the picture format plugins
    const std::optional<helper::Request> request =
        helper::ParseArguments(argc, argv, "glyphcaster-resize-qt");
    if (!request) return helper::kWrongArguments;
    const QString path = QFile::decodeName(request->path.c_str());

    // Pictures the toolkit's reader gets wrong are decoded by the program's own decoder and then
    // scaled the way the toolkit's reader scales the rest.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (glyphcaster::IsPngTheToolkitMisreads(bytes)) {
            const glyphcaster::Outcome<QImage> picture =
                glyphcaster::DecodeRgb16WithTransparentColour(bytes);
            if (!picture) return helper::Fail(helper::kUnreadable, picture.failure().toStdString());
            return WriteReduced(
                picture.value().scaled(Reduced(picture.value().size(), *request),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                request->path);
        }
    }

    QImageReader reader(path);
    glyphcaster::PrepareReader(reader);
    const QSize size = reader.size();
    if (!size.isValid())
        return helper::Fail(helper::kUnreadable, reader.errorString().toStdString());
    if (glyphcaster::IsTooLarge(size.width(), size.height()))
        return helper::Fail(helper::kUnreadable,
                            glyphcaster::TooLargeReason(size.width(), size.height()));
    reader.setScaledSize(Reduced(size, *request));
    QImage reduced;
    if (!reader.read(&reduced))
        return helper::Fail(helper::kUnreadable, reader.errorString().toStdString());
    return WriteReduced(reduced, request->path);
}
