// Half and quarter size made in the process, as the resize helper makes them.
#include "convert/reduction.h"

#include <QBuffer>
#include <QImageReader>

#include "convert/limits.h"
#include "convert/pictureloader.h"
#include "convert/pixels.h"
#include "convert/pngdecoder.h"
#include "convert/resizehelper.h"

namespace glyphcaster {

namespace {
QSize Reduced(const QSize& size, int acrossPercent, int downPercent) {
    return {resizehelper::ScaledLength(size.width(), acrossPercent),
            resizehelper::ScaledLength(size.height(), downPercent)};
}

// Scaled by the program itself (the toolkit's reader would scale on its thread pool), after
// compositing, which an average of the pixels leaves as it is.
Outcome<QImage> ReducedOverWhite(const QImage& picture, int acrossPercent, int downPercent) {
    const QSize size = Reduced(picture.size(), acrossPercent, downPercent);
    const QImage reduced = ScaledSmoothly(OverWhite(picture), size);
    if (reduced.isNull())
        return Outcome<QImage>::Failed(
            QString::fromStdString(NoMemoryReason(picture.width(), picture.height())));
    return reduced;
}

Outcome<QImage> Reduce(const QByteArray& bytes, int acrossPercent, int downPercent) {
    // Pictures the toolkit's reader gets wrong are decoded by the program's own decoder.
    if (IsPngTheToolkitMisreads(bytes)) {
        const Outcome<QImage> picture = DecodeRgb16WithTransparentColour(bytes);
        if (!picture) return picture;
        return ReducedOverWhite(picture.value(), acrossPercent, downPercent);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const std::optional<QString> cut = TruncationOf(bytes);
    const QSize size = PrepareReader(reader) ? reader.size() : QSize();
    if (!size.isValid())
        return Outcome<QImage>::Failed(cut ? TruncatedReason(*cut) : reader.errorString());
    if (IsTooLarge(size.width(), size.height()))
        return Outcome<QImage>::Failed(
            QString::fromStdString(TooLargeReason(size.width(), size.height())));
    if (cut) return Outcome<QImage>::Failed(TruncatedReason(*cut));
    QImage whole;
    if (!reader.read(&whole)) return Outcome<QImage>::Failed(ReadFailure(reader, size));
    return ReducedOverWhite(whole, acrossPercent, downPercent);
}
}  // namespace

// Memory may run out on the way (the picture's bytes copied, the BMP made): the picture fails.
Outcome<QImage> ReducePicture(const QByteArray& bytes, int acrossPercent, int downPercent) {
    return Attempt([&] { return Reduce(bytes, acrossPercent, downPercent); });
}

Outcome<QImage> LoadReduced(const QByteArray& bytes, Reduction reduction) {
    return Attempt([&]() -> Outcome<QImage> {
        const int percent = PercentOf(reduction);
        // Only a JPEG has a quicker way; no other picture's bytes are copied for it.
        if (!bytes.startsWith(QByteArray("\xFF\xD8", 2)))
            return ReducePicture(bytes, percent, percent);
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        std::string tooLarge;
        const std::optional<std::vector<unsigned char>> bmp =
            resizehelper::ReduceJpegToBmp(data, {percent, percent, {}}, tooLarge);
        if (!tooLarge.empty()) return Outcome<QImage>::Failed(QString::fromStdString(tooLarge));
        if (!bmp) return ReducePicture(bytes, percent, percent);
        return DecodePictureBytes(
            QByteArray(reinterpret_cast<const char*>(bmp->data()), qsizetype(bmp->size())));
    });
}

}  // namespace glyphcaster
