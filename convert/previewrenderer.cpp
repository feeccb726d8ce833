// Renders what the preview asks for on a thread of its own, newest request first.
#include "convert/previewrenderer.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "common/offthread.h"
#include "common/textwidth.h"
#include "convert/limits.h"
#include "convert/pictureloader.h"
#include "convert/picturework.h"

namespace glyphcaster {

double CellRatio(const QSize& cellSize) {
    return cellSize.isEmpty() ? 2.0 : double(cellSize.height()) / cellSize.width();
}

QSize FitColumnsAndRows(const QSize& picture, int width, const QSize& cellSize) {
    if (picture.isEmpty() || cellSize.isEmpty()) return {1, 1};
    const int columns = qMax(1, width / cellSize.width());
    return {columns, RowsForColumns(picture, columns, CellRatio(cellSize))};
}

QSize FitWholeColumnsAndRows(const QSize& picture, const QSize& room, const QSize& cellSize) {
    QSize fit = FitColumnsAndRows(picture, room.width(), cellSize);
    if (picture.isEmpty() || cellSize.isEmpty()) return fit;
    const int rowsInRoom = qMax(1, room.height() / cellSize.height());
    if (fit.height() <= rowsInRoom) return fit;
    // Rows grow with columns: start where the rounded rows would just fit, and step down.
    const double rowsPerColumn = double(picture.height()) / picture.width() / CellRatio(cellSize);
    int columns = qBound(1, int((rowsInRoom + 0.5) / rowsPerColumn), fit.width());
    while (columns > 1 && RowsForColumns(picture, columns, CellRatio(cellSize)) > rowsInRoom)
        --columns;
    return {columns, RowsForColumns(picture, columns, CellRatio(cellSize))};
}

ConversionOptions ShownIn(ConversionOptions drawing, PreviewColours colours) {
    drawing.format =
        colours == PreviewColours::Monochrome ? OutputFormat::Text : OutputFormat::Html;
    drawing.colours = ColourDepth::TrueColour;
    drawing.background = colours == PreviewColours::OnTheirColour;
    return drawing;
}

namespace {
// How the picture of a request is read: for Actual, as a run reads it (at the run's width); for
// Fit, whole (and reduced). Its tones as they are: the picture is kept while the adjustments
// change, which are made to each rendering's copy.
LoadRequest LoadOf(const PreviewRequest& request) {
    if (request.columns > 0)
        return {request.source, request.drawing.reduction, 0, 2.0, false, {}, {}, {}};
    LoadRequest load = LoadRequestFor(request.source, request.drawing);
    load.adjustments = Adjustments();
    return load;
}

// The grid the request's picture is drawn from: for Fit, scaled to the view's columns.
CellGrid GridOf(const PreviewRequest& request) {
    return CellGridOf(request.drawing.symbols, request.cellRatio, request.columns > 0);
}

}  // namespace

// The picture of a request as read from its file (and reduced), kept for the next request.
struct PreviewRenderer::Loaded {
    LoadRequest load;
    QDateTime modified;
    qint64 size = -1;
    Outcome<QImage> picture = Outcome<QImage>::Failed(QString());
    // The picture's own size; the picture itself may be a JPEG decoded smaller for a view of
    // some columns (not whole), which serves views of as many columns or fewer.
    QSize trueSize;
    bool whole = true;
    // The last scaling of the picture for a view of some columns: scaling a large photo costs
    // more than drawing the few characters, and typing in the ramp box changes neither.
    int columns = 0;
    double cellRatio = 0;
    CellGrid grid;
    Outcome<QImage> scaled = QImage();
    // The grid the picture as read is drawn from (the Actual view's: the run's).
    CellGrid pictureGrid;

    bool Serves(const PreviewRequest& request, const QFileInfo& file) const {
        return load == LoadOf(request) && modified == file.lastModified() && size == file.size() &&
               Covers(request);
    }
    bool Covers(const PreviewRequest& request) const {
        if (whole || !picture) return true;
        if (request.columns <= 0) return false;
        const QSize needed = NeededFor(request);
        return picture.value().width() >= needed.width() &&
               picture.value().height() >= needed.height();
    }
    QSize NeededFor(const PreviewRequest& request) const {
        return PixelsForColumns(trueSize, request.columns, request.cellRatio, GridOf(request));
    }
};

struct PreviewRenderer::Work {
    std::shared_ptr<Loaded> loaded;
    PreviewResult result;
};

namespace {
using Work = PreviewRenderer::Work;

// Reads the request's picture: a plain JPEG shown in a view of some columns (Fit) only at the
// scale the view needs, anything else as LoadOf says.
void LoadFor(const PreviewRequest& request, PreviewRenderer::Loaded& loaded) {
    if (request.columns > 0 && request.drawing.reduction == Reduction::None) {
        const Outcome<QByteArray> bytes = ReadPictureBytes(request.source);
        if (!bytes) {
            loaded.picture = Outcome<QImage>::Failed(bytes.failure());
            return;
        }
        if (const std::optional<QSize> size = ScalableJpegSize(bytes.value())) {
            loaded.trueSize = *size;
            loaded.picture = DecodePictureBytesAtLeast(bytes.value(), loaded.NeededFor(request));
            loaded.whole = !loaded.picture || loaded.picture.value().size() == *size;
            return;
        }
        loaded.picture = DecodePictureBytes(bytes.value());
    } else {
        loaded.picture = LoadForRendering(loaded.load, &loaded.pictureGrid);
    }
    if (loaded.picture) loaded.trueSize = loaded.picture.value().size();
}

// A request answered with nothing to show, and why.
PreviewResult Unanswered(const PreviewRequest& request, const QString& reason) {
    PreviewResult result;
    result.request = request;
    result.coloured = Outcome<ColouredText>::Failed(reason);
    return result;
}

// Reads (or reuses) the request's picture, scales it for a view of some columns, and renders it.
Work RenderRequest(const PreviewRequest& request,
                   const std::shared_ptr<PreviewRenderer::Loaded>& cached, RenderProgress& progress,
                   TaskPool* renderHelper) {
    Work work{cached, Unanswered(request, QString())};
    // The result itself at a width the run refuses: the run's words, not a picture's failure.
    if (request.columns <= 0 && request.drawing.width > kMaxTextWidth) {
        work.result.coloured =
            Outcome<ColouredText>::Failed(TextWidthPastTheLimit(request.drawing.width));
        return work;
    }
    const QFileInfo file(request.source);
    if (!cached || !cached->Serves(request, file)) {
        work.loaded = std::make_shared<PreviewRenderer::Loaded>();
        work.loaded->load = LoadOf(request);
        work.loaded->modified = file.lastModified();
        work.loaded->size = file.size();
        LoadFor(request, *work.loaded);
    }
    if (!work.loaded->picture) {
        work.result.coloured = Outcome<ColouredText>::Failed(work.loaded->picture.failure());
        return work;
    }
    const QImage picture = work.loaded->picture.value();
    work.result.pictureSize = work.loaded->trueSize;
    // Fit reads the picture whole: the result's size follows from it. Actual reads the result.
    work.result.resultSize = request.columns > 0
                                 ? ResultSizeOf(work.loaded->trueSize, request.drawing)
                                 : ResultSizeOf(work.loaded->trueSize, ConversionOptions());
    const CellGrid grid = GridOf(request);
    if (request.columns > 0 &&
        (work.loaded->columns != request.columns || work.loaded->cellRatio != request.cellRatio ||
         work.loaded->grid != grid)) {
        auto rescaled =
            std::make_shared<PreviewRenderer::Loaded>(*work.loaded);  // the GUI holds the old one
        rescaled->columns = request.columns;
        rescaled->cellRatio = request.cellRatio;
        rescaled->grid = grid;
        rescaled->scaled =
            ScaledToColumns(picture, request.columns, request.cellRatio, rescaled->trueSize, grid);
        work.loaded = rescaled;
    }
    if (request.columns > 0 && !work.loaded->scaled) {
        work.result.coloured = Outcome<ColouredText>::Failed(work.loaded->scaled.failure());
        return work;
    }
    // The picture as a run loads it (LoadForRendering), its tones adjusted.
    const QImage& asLoaded = request.columns > 0 ? work.loaded->scaled.value() : picture;
    const QImage shown = AdjustedTones(asLoaded, request.drawing.adjustments, renderHelper);
    if (shown.isNull()) {
        work.result.coloured = Outcome<ColouredText>::Failed(
            QString::fromStdString(NoMemoryReason(asLoaded.width(), asLoaded.height())));
        return work;
    }
    // The art in the view's colours, and in one colour for saving as text: the same picture
    // drawn twice where the colours change the characters.
    auto styleIn = [&](PreviewColours colours) {
        DrawingStyle style =
            DrawingStyleOf(ShownIn(request.drawing, colours), work.loaded->pictureGrid);
        if (request.columns > 0) {
            style.cellRatio = request.cellRatio;  // the view's cells
            style.grid = grid;
        }
        return style;
    };
    auto drawWith = [&](const DrawingStyle& style) {
        const Outcome<Drawn> drawn = RenderColoured(
            shown, [ramp = request.drawing.ramp] { return ramp; }, progress, renderHelper, style);
        return drawn ? Outcome<ColouredText>(drawn.value().coloured)
                     : FailedAs<ColouredText>(drawn, 0);
    };
    const DrawingStyle style = styleIn(request.colours),
                       textStyle = styleIn(PreviewColours::Monochrome);
    work.result.coloured = drawWith(style);
    if (!work.result.coloured) return work;
    const Outcome<ColouredText> text =
        textStyle == style ? work.result.coloured : drawWith(textStyle);
    work.result.text = text ? text.value().text : QByteArray();
    return work;
}
}  // namespace

PreviewRenderer::PreviewRenderer(QObject* parent) : QObject(parent) {}

PreviewRenderer::~PreviewRenderer() {
    if (cancelRunning_) cancelRunning_->store(true);
    thread_.WaitForDone();
}

void PreviewRenderer::Request(const PreviewRequest& request) {
    waiting_ = request;
    if (running_) {
        cancelRunning_->store(true);  // its result would be thrown away
        return;
    }
    StartNext();
}

void PreviewRenderer::StartNext() {
    if (!waiting_) return;
    const PreviewRequest request = *waiting_;
    waiting_.reset();
    running_ = true;
    auto progress = std::make_shared<RenderProgress>();
    cancelRunning_ = std::shared_ptr<std::atomic<bool>>(progress, &progress->cancel);
    const bool started = RunThenDeliver(
        thread_, this,
        [request, cached = loaded_, progress, helper = &renderHelper_] {
            // Whatever happens, the request is answered: a renderer left waiting would show
            // nothing more until the window closed.
            const Outcome<Work> work =
                Attempt([&] { return RenderRequest(request, cached, *progress, helper); });
            return work ? work.value() : Work{cached, Unanswered(request, work.failure())};
        },
        AlwaysWanted, [this](const Work& answer) { Finish(answer); });
    if (!started) {
        // Answered all the same, with the reason, once this call has returned.
        const Work failed{loaded_, Unanswered(request, thread_.failure())};
        QMetaObject::invokeMethod(
            this, [this, failed] { Finish(failed); }, Qt::QueuedConnection);
    }
}

void PreviewRenderer::Finish(const Work& work) {
    running_ = false;
    loaded_ = work.loaded;
    if (waiting_) {
        StartNext();  // a newer request came meanwhile: this result is out of date
        return;
    }
    emit rendered(work.result);
}

}  // namespace glyphcaster
