// glyphcaster-resize-qt: reduces a picture in place, in any format the toolkit reads (arguments
// and exit codes in resizehelper.h). The resize helper hands every picture it has no quicker way
// for over to this program.
//
// Decodes the picture, composites transparency over white (as the program's loader would), scales
// it smoothly with the program's own scaler and writes the result back as an uncompressed BMP,
// whatever the file's name says: lossless, and the quickest to write and to read back.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>

#include "convert/reduction.h"
#include "convert/resizehelper.h"

namespace helper = glyphcaster::resizehelper;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);  // finds the picture format plugins
    const std::optional<helper::Request> request =
        helper::ParseArguments(argc, argv, "glyphcaster-resize-qt");
    if (!request) return helper::kWrongArguments;
    std::vector<std::uint8_t> bytes;
    if (!helper::ReadWholeFile(request->path, bytes))
        return helper::Fail(helper::kUnreadable, "the file cannot be read");
    const glyphcaster::Outcome<QImage> reduced = glyphcaster::ReducePicture(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
        request->across, request->down);
    if (!reduced) return helper::Fail(helper::kUnreadable, reduced.failure().toStdString());

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(reduced.value()))
        return helper::Fail(helper::kUnwritable, writer.errorString().toStdString());
    std::string reason;
    if (!helper::ReplaceFile(request->path, {encoded.begin(), encoded.end()}, reason))
        return helper::Fail(helper::kUnwritable, reason);
    return helper::kDone;
}
