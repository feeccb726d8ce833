// The work on one picture: working copy, loading at the size needed, scaling to a width, rendering.
#include "convert/picturework.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "common/failure.h"
#include "common/fileops.h"
#include "convert/limits.h"
#include "convert/pictureloader.h"
#include "convert/reduction.h"

namespace glyphcaster {

void RemoveWorkingCopy(const QString& copy) {
    DeleteFileQuietly(copy);
    QDir().rmdir(QFileInfo(copy).path());
}

Outcome<void> MakeWorkingCopy(const QString& source, const QString& copy) {
    DeleteFileQuietly(copy);
    const Outcome<void> copied = CopyRegularFile(source, copy);
    return copied ? copied : FailedAs<void>(copied, kLoad);
}

int RowsForColumns(const QSize& picture, int columns, double cellRatio) {
    if (picture.isEmpty() || columns <= 0) return 1;
    const double rows =
        double(columns) * picture.height() / (double(picture.width()) * qMax(cellRatio, 0.01));
    // So many rows are refused by the pixel limit anyway; the bound keeps the count an int.
    return int(std::clamp(std::round(rows), 1.0, double(std::numeric_limits<int>::max() - 1)));
}

Outcome<QImage> ScaledToColumns(const QImage& picture, int columns, double cellRatio,
                                QSize original) {
    if (columns <= 0 || picture.isNull()) return picture;
    if (original.isEmpty()) original = picture.size();
    const std::int64_t width = std::int64_t(columns) + 1;
    const std::int64_t height = std::int64_t(RowsForColumns(original, columns, cellRatio)) + 1;
    if (IsTooLarge(width, height))
        return Outcome<QImage>::Failed(
            QString::fromStdString(WidthTooLargeReason(width - 1, height - 1)));
    QImage scaled =
        picture.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    // The toolkit answers a failed allocation with a null picture, which would render as empty.
    if (scaled.isNull())
        return Outcome<QImage>::Failed(QString::fromStdString(NoMemoryReason(width, height)));
    return scaled;
}

Outcome<QImage> LoadForRendering(const LoadRequest& request) {
    const Outcome<QByteArray> bytes = ReadPictureBytes(request.path);
    if (!bytes) return Outcome<QImage>::Failed(bytes.failure());
    if (request.reduction == Reduction::None && request.columns > 0) {
        // A JPEG needed only this wide is decoded at the smallest scale that still has the
        // pixels the result needs, then scaled smoothly as any picture is.
        if (const std::optional<QSize> size = ScalableJpegSize(bytes.value())) {
            if (request.columnsAtMost && size->width() - 1 <= request.columns)
                return DecodePictureBytes(bytes.value());
            const QSize needed(request.columns + 1,
                               RowsForColumns(*size, request.columns, request.cellRatio) + 1);
            const Outcome<QImage> picture = DecodePictureBytesAtLeast(bytes.value(), needed);
            if (!picture) return picture;
            return ScaledToColumns(picture.value(), request.columns, request.cellRatio, *size);
        }
    }
    Outcome<QImage> picture = request.reduction == Reduction::None
                                  ? DecodePictureBytes(bytes.value())
                                  : LoadReduced(bytes.value(), request.reduction);
    if (!picture || request.columns <= 0) return picture;
    if (request.columnsAtMost && picture.value().width() - 1 <= request.columns) return picture;
    return ScaledToColumns(picture.value(), request.columns, request.cellRatio);
}

LoadRequest LoadRequestFor(const QString& path, const ConversionOptions& choices,
                           bool reductionDoneElsewhere) {
    return {path, reductionDoneElsewhere ? Reduction::None : choices.reduction, choices.width,
            choices.cellRatio, choices.widthAtMost};
}

QSize ResultSizeOf(const QSize& picture, const ConversionOptions& choices) {
    const QSize whole(qMax(0, picture.width() - 1), qMax(0, picture.height() - 1));
    if (choices.width <= 0 || picture.isEmpty() ||
        (choices.widthAtMost && whole.width() <= choices.width))
        return whole;
    return {choices.width, RowsForColumns(picture, choices.width, choices.cellRatio)};
}

Prepared PreparePicture(const PreparationRequest& request,
                        const std::function<QString()>& currentRamp, RenderProgress& progress) {
    Prepared prepared;
    if (request.makeCopy) {
        const Outcome<void> copy = MakeWorkingCopy(request.source, request.workingCopy);
        if (!copy) {
            prepared.drawn = FailedAs<Drawn>(copy, copy.label());
            return prepared;
        }
    }
    Outcome<QImage> loaded = LoadForRendering(request.load);
    if (!request.workingCopy.isEmpty()) RemoveWorkingCopy(request.workingCopy);
    if (!loaded) {
        prepared.drawn = FailedAs<Drawn>(loaded, kLoad);
        return prepared;
    }
    prepared.loaded = std::move(loaded).value();
    prepared.drawn = RenderColoured(prepared.loaded, currentRamp, progress, request.renderHelpers);
    return prepared;
}

Outcome<Drawn> RenderColoured(const QImage& picture, const std::function<QString()>& currentRamp,
                              RenderProgress& progress, TaskPool* helpers) {
    QString firstRamp;
    RenderHooks hooks;
    hooks.helpers = helpers;
    std::mutex rampMutex;  // a large picture is drawn by two threads
    bool first = true;
    hooks.ramp = [&] {
        const QString ramp = currentRamp();
        const std::lock_guard<std::mutex> lock(rampMutex);
        if (first) {
            firstRamp = ramp;
            first = false;
        } else if (ramp != firstRamp && !ramp.isEmpty()) {
            progress.rampChanged.store(true, std::memory_order_relaxed);
        }
        return ramp;
    };
    hooks.rowDone = [&progress](int done, int total) {
        progress.rowsTotal.store(total, std::memory_order_relaxed);
        progress.rowsDone.store(done, std::memory_order_relaxed);
    };
    hooks.cancel = &progress.cancel;
    const Outcome<Drawn> drawn = Attempt([&]() -> Outcome<Drawn> {
        std::optional<QByteArray> text = RenderText(picture, hooks);
        if (!text) return Outcome<Drawn>::Failed(QStringLiteral("cancelled"));
        return Drawn{ColouredText{std::move(*text), picture}, firstRamp};
    });
    return drawn ? drawn : FailedAs<Drawn>(drawn, kRender);
}

}  // namespace glyphcaster
