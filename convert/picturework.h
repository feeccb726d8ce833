#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <memory>

#include "art/renderer.h"
#include "common/outcome.h"
#include "convert/conversionoptions.h"

// The work on one picture that runs on a worker thread: its working copy, loading (with an
// in-process reduction where asked), scaling to a number of columns, and rendering. Each
// failure's description is the reason alone; the conversion job names the picture and the label.
namespace glyphcaster {

// The labels of the conversion run's statements, as its error reports name them.
enum ConvertLabel {
    kPrepareRun = 106,
    kReadEntry = 110,
    kResize = 126,
    kLoad = 128,
    kRender = 130,
    kWrite = 138,
};

// Makes the working copy, in its folder (made here if it is not there yet, off the window's
// thread): any copy an earlier picture left is removed first, so it can never
// stand in for this one. A source that cannot be copied (gone, a pipe, a device) fails as kLoad:
// it is reported where the picture would have been loaded.
Outcome<void> MakeWorkingCopy(const QString& source, const QString& copy);
// Removes a working copy and the folder the preparation made for it.
void RemoveWorkingCopy(const QString& copy);

struct LoadRequest {
    QString path;                           // the working copy, or the source itself
    Reduction reduction = Reduction::None;  // done here; None when already done or not asked
    int columns = 0;                        // see ArtColumns
    double cellRatio = 2.0;
    bool columnsAtMost = false;  // a picture narrower than the columns keeps its pixels
    CellGrid grid;               // the pixels each character is drawn from at one per pixel
    CellGrid widthGrid;          // and for a width (finer for some ways of drawing)
    Adjustments adjustments;     // made to the picture as loaded and scaled
    bool operator==(const LoadRequest&) const = default;
};
// The picture as the request asks, its tones adjusted (a large one with the helpers' threads too,
// where they have one free), and the grid it is scaled to (for a picture drawn as it is, the
// request's grid).
Outcome<QImage> LoadForRendering(const LoadRequest& request, CellGrid* drawnGrid = nullptr,
                                 TaskPool* helpers = nullptr);
// What a run loads a picture at path with: the choices' width, its cell ratio and whether it is
// a limit; the reduction too unless it is done already (doneElsewhere).
LoadRequest LoadRequestFor(const QString& path, const ConversionOptions& choices,
                           bool reductionDoneElsewhere = false);

// The columns a picture of this size is drawn at for a width (0: one character per pixel; with
// atMost a limit a narrower picture stays under) and the pixels each character is drawn from:
// 0 for the ramp's art of one character per pixel (the picture is drawn as it is); for art of
// several pixels per character, one of its parts per pixel across where no width applies.
int ArtColumns(const QSize& picture, int width, bool atMost, const CellGrid& grid);
// Whether a picture of this size is drawn at one character per pixel (its parts' count of
// columns) rather than scaled to a width: with no width, or a limit it stays under.
bool AtOneCharacterPerPixel(const QSize& picture, int width, bool atMost, const CellGrid& grid);

// The rows of a rendering `columns` characters wide that keeps the picture's proportions with
// character cells cellRatio times taller than wide: round(columns x height / (width x
// cellRatio)), at least 1.
int RowsForColumns(const QSize& picture, int columns, double cellRatio);
// The picture scaled smoothly so that its rendering is `columns` characters wide and
// RowsForColumns rows: (columns + 1) x (rows + 1) pixels for the ramp's grid (its rendering
// skips the first row and column of pixels), the grid's pixels for each character for others.
// Refused like a too-large picture when that size passes the pixel limit. `original` is the
// picture's own size when it was decoded smaller than that (see DecodePictureBytesAtLeast): the
// rows follow from the picture's true proportions.
Outcome<QImage> ScaledToColumns(const QImage& picture, int columns, double cellRatio,
                                QSize original = QSize(), const CellGrid& grid = CellGrid());
// The pixels ScaledToColumns scales a picture of this size to.
QSize PixelsForColumns(const QSize& original, int columns, double cellRatio, const CellGrid& grid);
// The columns and rows of the result a run writes for a picture of this size (after its
// reduction) with these choices: rows, and cells across (of the ramp's widest character's
// columns each, where the ramp's characters are laid out as seen).
QSize ResultSizeOf(const QSize& picture, const ConversionOptions& choices);
// The cells across that the choices' width holds, and their height over their width: the width
// and the cell ratio themselves, or where the ramp's characters are laid out as seen (a width of
// columns for the ramp's art) and its widest character takes more than one column, the width
// over those columns (at least 1) and cells as much wider.
struct Cells {
    int across = 0;
    double ratio = 2.0;
    bool operator==(const Cells&) const = default;
};
Cells CellsOf(const ConversionOptions& choices);

// How far the rendering of one picture has come, and which ramps it used; shared between the
// rendering thread and the job.
struct RenderProgress {
    std::atomic<int> rowsDone{0};
    std::atomic<int> rowsTotal{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> rampChanged{false};  // rows were drawn with more than one ramp
};

// A rendering and the ramp its first rows were drawn with.
struct Drawn {
    ColouredText coloured;
    QString firstRamp;
};

// How the choices draw art, from a picture of the grid given (none: at one character per
// pixel).
DrawingStyle DrawingStyleOf(const ConversionOptions& choices,
                            std::optional<CellGrid> grid = std::nullopt);

// Draws in the style, with the ramp the function gives, read before every band of rows. A large
// picture takes a second thread from helpers when one is free (see RenderHooks). Failures are
// kRender's.
Outcome<Drawn> RenderColoured(const QImage& picture, const std::function<QString()>& currentRamp,
                              RenderProgress& progress, TaskPool* helpers,
                              const DrawingStyle& style = DrawingStyle());

// A picture's way from its source to its rendering as one piece of work: the working copy (when
// there is one to make), loading, removing the copy, rendering.
struct PreparationRequest {
    QString source;
    QString workingCopy;  // empty: the file in load.path is read as it is
    bool makeCopy = false;
    LoadRequest load;
    DrawingStyle style;
    TaskPool* renderHelpers = nullptr;  // see RenderColoured
};
// A prepared picture: the picture as loaded (kept when only its drawing failed, to be drawn
// again), and its drawing, or the failure labelled kLoad or kRender.
struct Prepared {
    QImage loaded;
    CellGrid grid;  // the loaded picture's pixels per cell
    Outcome<Drawn> drawn = Outcome<Drawn>::Failed(QString(), kLoad);
};
Prepared PreparePicture(const PreparationRequest& request,
                        const std::function<QString()>& currentRamp, RenderProgress& progress);

}  // namespace glyphcaster
