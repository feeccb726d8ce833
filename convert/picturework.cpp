// The work on one picture: working copy, loading at the size needed, scaling to a width, rendering.
#include "convert/picturework.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "art/drawing.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "convert/formats.h"
#include "convert/limits.h"
#include "convert/pictureloader.h"
#include "convert/pixels.h"
#include "convert/reduction.h"

namespace glyphcaster {

void RemoveWorkingCopy(const QString& copy) {
    DeleteFileQuietly(copy);
    QDir().rmdir(QFileInfo(copy).path());
}

Outcome<void> MakeWorkingCopy(const QString& source, const QString& copy) {
    QDir().mkdir(QFileInfo(copy).path());
    DeleteFileQuietly(copy);
    // A file that is plainly no picture (a large video among the pictures) is not copied first.
    if (const std::optional<QString> refusal = RefusalOfPictureFile(source))
        return FailedAs<void>(Outcome<void>::Failed(*refusal), kLoad);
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

namespace {
int ColumnsAtOnePerPixel(const QSize& picture, const CellGrid& grid) {
    return qMax(1, int(std::lround(double(picture.width()) / grid.partsAcross)));
}
}  // namespace

bool AtOneCharacterPerPixel(const QSize& picture, int width, bool atMost, const CellGrid& grid) {
    if (grid.skipsFirstRowAndColumn)
        return width <= 0 || picture.isEmpty() || (atMost && picture.width() - 1 <= width);
    return width <= 0 || (atMost && ColumnsAtOnePerPixel(picture, grid) <= width);
}

int ArtColumns(const QSize& picture, int width, bool atMost, const CellGrid& grid) {
    if (!AtOneCharacterPerPixel(picture, width, atMost, grid)) return width;
    return grid.skipsFirstRowAndColumn ? 0 : ColumnsAtOnePerPixel(picture, grid);
}

QSize PixelsForColumns(const QSize& original, int columns, double cellRatio, const CellGrid& grid) {
    const int rows = RowsForColumns(original, columns, cellRatio);
    if (grid.skipsFirstRowAndColumn) return {columns + 1, rows + 1};
    return {int(qMin<std::int64_t>(std::int64_t(columns) * grid.across, INT_MAX)),
            int(qMin<std::int64_t>(std::int64_t(rows) * grid.down, INT_MAX))};
}

namespace {
// The pixels a picture is scaled to for so many columns on the grid.
std::pair<std::int64_t, std::int64_t> ScaledSizeFor(const QSize& original, int columns,
                                                    double cellRatio, const CellGrid& grid) {
    const std::int64_t rows = RowsForColumns(original, columns, cellRatio);
    if (grid.skipsFirstRowAndColumn) return {columns + std::int64_t(1), rows + 1};
    return {std::int64_t(columns) * grid.across, rows * grid.down};
}

// The widest width below columns whose scaled picture is within the pixel limit; 0 for none.
// The scaled size grows with the width, so the widest is found by halving.
int WidestWithinTheLimit(const QSize& original, int columns, double cellRatio,
                         const CellGrid& grid) {
    int fits = 0, tooWide = columns;
    while (tooWide - fits > 1) {
        const int middle = fits + (tooWide - fits) / 2;
        const auto [width, height] = ScaledSizeFor(original, middle, cellRatio, grid);
        (IsTooLarge(width, height) ? tooWide : fits) = middle;
    }
    return fits;
}
}  // namespace

Outcome<QImage> ScaledToColumns(const QImage& picture, int columns, double cellRatio,
                                QSize original, const CellGrid& grid) {
    if (columns <= 0 || picture.isNull()) return picture;
    if (original.isEmpty()) original = picture.size();
    const auto [width, height] = ScaledSizeFor(original, columns, cellRatio, grid);
    if (IsTooLarge(width, height)) {
        const int widest = WidestWithinTheLimit(original, columns, cellRatio, grid);
        return Outcome<QImage>::Failed(QString::fromStdString(
            grid.skipsFirstRowAndColumn ? WidthTooLargeReason(width - 1, height - 1, widest)
            : grid.across == 1 && grid.down == 1
                ? WidthTooLargeReason(width, height, widest)
                : WidthTooLargeForPartsReason(columns, width, height, widest)));
    }
    const QImage scaled = ScaledSmoothly(picture, QSize(int(width), int(height)));
    // A failed allocation gives a null picture, which would render as empty.
    if (scaled.isNull())
        return Outcome<QImage>::Failed(QString::fromStdString(NoMemoryReason(width, height)));
    return scaled;
}

namespace {
// The grid a picture of this (true) size is drawn from: the request's at one character per
// pixel, the finer one for a width.
const CellGrid& GridFor(QSize trueSize, const LoadRequest& request) {
    return AtOneCharacterPerPixel(trueSize, request.columns, request.columnsAtMost, request.grid)
               ? request.grid
               : request.widthGrid;
}

// The picture scaled to the columns the request gives a picture of this (true) size, on the grid
// for them.
Outcome<QImage> ScaledAsAsked(const QImage& picture, QSize trueSize, const LoadRequest& request,
                              CellGrid* drawnGrid) {
    const CellGrid& grid = GridFor(trueSize, request);
    if (drawnGrid) *drawnGrid = grid;
    const int columns = ArtColumns(trueSize, request.columns, request.columnsAtMost, request.grid);
    if (columns == 0) return picture;
    return ScaledToColumns(picture, columns, request.cellRatio, trueSize, grid);
}

// The picture at the size the request asks.
Outcome<QImage> LoadAtSize(const LoadRequest& request, CellGrid* drawnGrid) {
    const Outcome<QByteArray> bytes = ReadPictureBytes(request.path);
    if (!bytes) return Outcome<QImage>::Failed(bytes.failure());
    if (request.reduction == Reduction::None) {
        // A JPEG needed only so large is decoded at the smallest scale that still has the
        // pixels the result needs, then scaled smoothly as any picture is.
        if (const std::optional<QSize> size = ScalableJpegSize(bytes.value())) {
            const int columns =
                ArtColumns(*size, request.columns, request.columnsAtMost, request.grid);
            if (columns == 0) {
                if (drawnGrid) *drawnGrid = request.grid;
                return DecodePictureBytes(bytes.value());
            }
            const Outcome<QImage> picture = DecodePictureBytesAtLeast(
                bytes.value(),
                PixelsForColumns(*size, columns, request.cellRatio, GridFor(*size, request)));
            if (!picture) return picture;
            return ScaledAsAsked(picture.value(), *size, request, drawnGrid);
        }
    }
    Outcome<QImage> picture = request.reduction == Reduction::None
                                  ? DecodePictureBytes(bytes.value())
                                  : LoadReduced(bytes.value(), request.reduction);
    if (!picture) return picture;
    return ScaledAsAsked(picture.value(), picture.value().size(), request, drawnGrid);
}
}  // namespace

Outcome<QImage> LoadForRendering(const LoadRequest& request, CellGrid* drawnGrid,
                                 TaskPool* helpers) {
    Outcome<QImage> loaded = LoadAtSize(request, drawnGrid);
    if (!loaded) return loaded;
    // The picture is the only holder of its pixels here: adjusted where it lies, never copied.
    QImage picture = std::move(loaded).value();
    if (!AdjustTones(picture, request.adjustments, helpers))
        return Outcome<QImage>::Failed(
            QString::fromStdString(NoMemoryReason(picture.width(), picture.height())));
    return picture;
}

Cells CellsOf(const ConversionOptions& choices) {
    const RampLayout layout = DrawingStyleOf(choices).rampLayout;
    if (choices.width <= 0 || layout == RampLayout::CodePoints)
        return {choices.width, choices.cellRatio};
    const int columns = ColumnsPerCell(choices.ramp, layout);
    return {qMax(1, choices.width / columns), choices.cellRatio / columns};
}

LoadRequest LoadRequestFor(const QString& path, const ConversionOptions& choices,
                           bool reductionDoneElsewhere) {
    const Cells cells = CellsOf(choices);
    return {path,
            reductionDoneElsewhere ? Reduction::None : choices.reduction,
            cells.across,
            cells.ratio,
            choices.widthAtMost,
            CellGridOf(choices.symbols, choices.cellRatio),
            CellGridOf(choices.symbols, choices.cellRatio, true),
            choices.adjustments};
}

QSize ResultSizeOf(const QSize& picture, const ConversionOptions& choices) {
    const Cells cells = CellsOf(choices);
    const int columns = ArtColumns(picture, cells.across, choices.widthAtMost,
                                   CellGridOf(choices.symbols, choices.cellRatio));
    if (columns == 0) return {qMax(0, picture.width() - 1), qMax(0, picture.height() - 1)};
    return {columns, RowsForColumns(picture, columns, cells.ratio)};
}

DrawingStyle DrawingStyleOf(const ConversionOptions& choices, std::optional<CellGrid> grid) {
    DrawingStyle style;
    style.grid = grid;
    style.symbols = choices.symbols;
    style.shapeSet = choices.shapeSet;
    style.dither = choices.dither;
    style.lightInk = choices.lightInk;
    style.cellRatio = choices.cellRatio;
    // Tones the user adjusted are the art's as they are: no way fits them again.
    style.userTones = !choices.adjustments.IsDefault();
    // A width counts the columns a terminal gives the ramp's characters; at one character per
    // pixel each code point stays a character, as the design's results always were.
    if (choices.symbols == Symbols::Ramp && choices.width > 0)
        style.rampLayout = RampLayout::AsSeen;
    // Art is drawn for its format's colours: art of parts takes two colours per cell where the
    // format shows colours, and the ramp's cells shown on their colour take the characters of
    // the ink they are drawn in.
    const bool colourFormat = ShowsColoursIn(choices.format, choices.colours);
    const bool coloured = choices.symbols != Symbols::Ramp && colourFormat;
    style.twoColours = coloured;
    style.cellsOnTheirColour = colourFormat && choices.background;
    return style;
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
    Outcome<QImage> loaded = LoadForRendering(request.load, &prepared.grid, request.renderHelpers);
    if (!request.workingCopy.isEmpty()) RemoveWorkingCopy(request.workingCopy);
    if (!loaded) {
        prepared.drawn = FailedAs<Drawn>(loaded, kLoad);
        return prepared;
    }
    prepared.loaded = std::move(loaded).value();
    DrawingStyle style = request.style;
    style.grid = prepared.grid;
    prepared.drawn =
        RenderColoured(prepared.loaded, currentRamp, progress, request.renderHelpers, style);
    return prepared;
}

Outcome<Drawn> RenderColoured(const QImage& picture, const std::function<QString()>& currentRamp,
                              RenderProgress& progress, TaskPool* helpers,
                              const DrawingStyle& style) {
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
        std::optional<ColouredText> art = DrawArt(picture, style, hooks);
        if (!art) return Outcome<Drawn>::Failed(QStringLiteral("cancelled"));
        return Drawn{std::move(*art), firstRamp};
    });
    return drawn ? drawn : FailedAs<Drawn>(drawn, kRender);
}

}  // namespace glyphcaster
