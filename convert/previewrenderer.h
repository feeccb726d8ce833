#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include "common/taskpool.h"

#include "art/renderer.h"
#include "common/outcome.h"
#include "convert/conversionoptions.h"

namespace glyphcaster {

// How many times taller than wide character cells of this size are.
double CellRatio(const QSize& cellSize);

// The columns and rows a picture takes when its rendering must fit `width` pixels of a view whose
// character cells are cellSize: as many columns as fit whole, and rows that keep the picture's
// proportions with cells cellSize.height() / cellSize.width() times taller than wide (at least
// one of each).
QSize FitColumnsAndRows(const QSize& picture, int width, const QSize& cellSize);
// The most columns whose rendering fits the room both ways (the whole picture in sight), with
// the rows FitColumnsAndRows gives them; at least one of each.
QSize FitWholeColumnsAndRows(const QSize& picture, const QSize& room, const QSize& cellSize);

// The colours a preview shows art in, each the art a run writes for them: in one colour (a text
// result, or ANSI without colours), in its colours (an HTML or ANSI result: two colours a cell
// for art of parts), or each cell on its colour (--background).
enum class PreviewColours { Monochrome, Coloured, OnTheirColour };
// The drawing choices of a view in these colours.
ConversionOptions ShownIn(ConversionOptions drawing, PreviewColours colours);

// What a preview shows: a picture of the list rendered with the run's choices, either the result
// a run writes (Actual) or the art scaled to a number of columns (Fit).
struct PreviewRequest {
    QString source;
    ConversionOptions drawing;  // see DrawingChoicesOf (conversionoptions.h); the view's colours
                                // are its own (PreviewColours)
    int columns = 0;            // 0: the result itself
    double cellRatio = 2.0;     // of the view's cells, for columns
    PreviewColours colours = PreviewColours::Coloured;

    bool operator==(const PreviewRequest&) const = default;
};

struct PreviewResult {
    PreviewRequest request;
    // The failure is why the picture cannot be shown.
    Outcome<ColouredText> coloured = Outcome<ColouredText>::Failed(QString());
    // The picture's (reduced) size, as far as it was read; empty when it could not be read.
    QSize pictureSize;
    // The columns and rows of the result a run writes with the request's choices.
    QSize resultSize;
    // The same art as a text result holds it (the art shown where it is in one colour), for
    // saving and copying as text.
    QByteArray text;
};

// Renders previews on a worker thread, newest request first: a request made while another is
// being rendered cancels that one, and of several requests made meanwhile only the last is
// rendered. The loaded (and reduced) picture is kept, so a new ramp or a new width draws again
// without reading the file again.
class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    explicit PreviewRenderer(QObject* parent = nullptr);
    ~PreviewRenderer() override;

    void Request(const PreviewRequest& request);
    bool busy() const { return running_; }

    struct Loaded;  // the last picture read, kept between requests
    struct Work;    // a request's answer, from the worker thread

signals:
    void rendered(const glyphcaster::PreviewResult& result);

private:
    void StartNext();
    void Finish(const Work& work);

    bool running_ = false;
    std::optional<PreviewRequest> waiting_;
    std::shared_ptr<std::atomic<bool>> cancelRunning_;
    std::shared_ptr<Loaded> loaded_;  // the picture of the last request, as read
    // The second thread a large picture is drawn with.
    TaskPool renderHelper_{1};
    // A thread of its own, apart from the toolkit's global pool, which the toolkit's painting
    // waits for. Destroyed first: its work ends before the rest of the renderer goes.
    TaskPool thread_{1};
};

}  // namespace glyphcaster

Q_DECLARE_METATYPE(glyphcaster::PreviewResult)
