// Turns a picture into text, one character per pixel, by the ramp and each pixel's brightness.
#include "art/renderer.h"

#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "art/dither.h"
#include "common/failure.h"

namespace glyphcaster {

namespace {
const QString kEmptyRamp = QStringLiteral("The character ramp is empty.");

constexpr char kLineBreak[] = "\r\n";

char* AppendLineBreak(char* out) {
    std::memcpy(out, kLineBreak, 2);
    return out + 2;
}

char* RenderRow(const QRgb* line, int width, const RampTable& table, char* out) {
    if (table.isAscii()) {
        for (int x = 1; x < width; ++x) *out++ = table.asciiFor(SumOf(line[x]));
    } else {
        for (int x = 1; x < width; ++x) out = table.Append(SumOf(line[x]), out);
    }
    return AppendLineBreak(out);
}
}  // namespace

bool IsLightColour(int red, int green, int blue) {
    return 299 * red + 587 * green + 114 * blue >= 128 * 1000;
}

PixelValue RgbOf(PixelValue pixel) {
    return (pixel & 255) + 256 * ((pixel >> 8) & 255) + 65536 * ((pixel >> 16) & 255);
}

PixelValue PixelValueOf(QRgb rgb) {
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

int RampPosition(float brightness, int rampLength) {
    return rampLength -
           static_cast<int>(std::floor(static_cast<double>(brightness) * (rampLength - 1)));
}

RampTable::RampTable(const QString& ramp, RampLayout layout) : ramp_(ramp), layout_(layout) {
    const QList<QByteArray> cells = RampCells(ramp, layout);
    QList<int> starts;
    for (const QByteArray& cell : cells) {
        starts << int(cells_.size());
        cells_ += cell;
    }
    const int length = static_cast<int>(cells.size());
    for (int sum = 0; sum < kSums; ++sum) {
        const int position = RampPosition(Brightness(sum), length) - 1;
        const QByteArray& cell = cells.at(position);
        cellStartBySum_[static_cast<size_t>(sum)] = starts.at(position);
        cellSizeBySum_[static_cast<size_t>(sum)] = static_cast<int>(cell.size());
        asciiBySum_[static_cast<size_t>(sum)] = cell.at(0);
        ascii_ = ascii_ && cell.size() == 1;
        maxBytes_ = qMax(maxBytes_, static_cast<int>(cell.size()));
    }
}

std::shared_ptr<const RampTable> RampTable::For(const QString& ramp, RampLayout layout) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const RampTable>> recent;  // most recent first
    constexpr std::size_t kKept = 8;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find_if(recent.begin(), recent.end(), [&](const auto& table) {
        return table->ramp() == ramp && table->layout() == layout;
    });
    std::shared_ptr<const RampTable> table =
        found != recent.end() ? *found : std::make_shared<const RampTable>(ramp, layout);
    if (found != recent.end()) recent.erase(found);
    recent.push_front(table);
    if (recent.size() > kKept) recent.pop_back();
    return table;
}

char* RampTable::Append(int sum, char* out) const {
    const int size = cellSizeBySum_[static_cast<size_t>(sum)];
    std::memcpy(out, cells_.constData() + cellStartBySum_[static_cast<size_t>(sum)],
                static_cast<size_t>(size));
    return out + size;
}

namespace {

// Renders rows firstRow..height-1 one after another into text, from `out` on, growing text as the
// ramp needs; the ramp is read before every row. Returns false when cancelled.
bool RenderRowsInOrder(const QImage& rgb, int firstRow, const RenderHooks& hooks,
                       std::shared_ptr<const RampTable>& table, QByteArray& text, qint64 used) {
    const int width = rgb.width();
    const int height = rgb.height();
    const int rows = qMax(height - 1, 0);
    const qint64 columns = qMax(width - 1, 0);
    for (int y = firstRow; y < height; ++y) {
        if (hooks.cancel && hooks.cancel->load(std::memory_order_relaxed)) return false;
        const QString ramp = hooks.ramp();
        if (!ramp.isEmpty() && (!table || table->ramp() != ramp))
            table = RampTable::For(ramp, hooks.layout);
        if (!table) throw Failure(kEmptyRamp);
        // Room for the widest characters the current ramp can give, for the rows still to come.
        const qint64 needed =
            used + (height - y) * (columns * table->maxBytesPerCharacter() + 2) + 2;
        if (needed > text.size()) text.resize(needed);
        char* const begin = text.data();
        used = RenderRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), width, *table,
                         begin + used) -
               begin;
        if (hooks.rowDone) hooks.rowDone(y, rows);
    }
    if (text.size() < used + 2) text.resize(used + 2);
    text.truncate(AppendLineBreak(text.data() + used) - text.constData());
    return true;
}

constexpr int kBandRows = 32;
constexpr qint64 kParallelPixels = 1'000'000;

// Large pictures drawn with a one-byte ramp: every row has the same length, so bands of rows are
// drawn straight into their place by two threads, taking bands in order. The ramp is read before
// every band. A band that meets a ramp of wider characters stops the parallel drawing; the rows
// from that band on are then drawn in order (firstUndrawnRow says where).
struct Bands {
    Bands(const QImage& picture, const RenderHooks& renderHooks, char* textStart,
          qint64 bytesPerRow, int bands)
        : rgb(picture),
          hooks(renderHooks),
          text(textStart),
          rowBytes(bytesPerRow),
          bandCount(bands) {}

    const QImage& rgb;
    const RenderHooks& hooks;
    char* text;
    qint64 rowBytes;
    int bandCount;
    std::atomic<int> nextBand{0};
    std::atomic<int> rowsDone{0};
    std::atomic<int> firstUndrawnBand{INT_MAX};
    std::atomic<bool> cancelled{false};
    std::mutex failureMutex;
    std::exception_ptr failure;

    void Draw(std::shared_ptr<const RampTable>& table) {
        const int height = rgb.height();
        for (int band = nextBand++; band < bandCount && band < firstUndrawnBand.load();
             band = nextBand++) {
            if (hooks.cancel && hooks.cancel->load(std::memory_order_relaxed)) {
                cancelled = true;
                return;
            }
            const QString ramp = hooks.ramp();
            if (!ramp.isEmpty() && (!table || table->ramp() != ramp))
                table = RampTable::For(ramp, hooks.layout);
            if (!table || !table->isAscii()) {
                // An empty ramp keeps the previous row's, which only drawing in order knows.
                int undrawn = firstUndrawnBand.load();
                while (band < undrawn && !firstUndrawnBand.compare_exchange_weak(undrawn, band)) {
                }
                return;
            }
            const int firstRow = 1 + band * kBandRows;
            const int endRow = qMin(height, firstRow + kBandRows);
            for (int y = firstRow; y < endRow; ++y)
                RenderRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), rgb.width(), *table,
                          text + qint64(y - 1) * rowBytes);
            const int done = rowsDone += endRow - firstRow;
            if (hooks.rowDone) hooks.rowDone(done, height - 1);
        }
    }

    void DrawCatching(std::shared_ptr<const RampTable>& table) {
        try {
            Draw(table);
        } catch (...) {
            // Handed to the thread that started the drawing, which reports it.
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            firstUndrawnBand = 0;
        }
    }
};

// Runs draw on this thread and helperDraw on a thread of the pool if one is free before draw
// ends; a helper still queued then is taken back, one that started is waited for.
template <typename HelperDraw, typename Draw>
void DrawBesideAHelper(TaskPool* pool, HelperDraw helperDraw, Draw draw) {
    if (!pool) {
        draw();
        return;
    }
    QSemaphore helperDone;
    const std::optional<TaskPool::Ticket> helper = pool->Start([&] {
        helperDraw();
        helperDone.release();
    });
    draw();
    if (helper && !pool->TryTake(*helper)) helperDone.acquire();
}

std::optional<QByteArray> RenderInBands(const QImage& rgb, const RenderHooks& hooks,
                                        std::shared_ptr<const RampTable>& table) {
    const int rows = rgb.height() - 1;
    const qint64 rowBytes = qint64(rgb.width() - 1) + 2;
    QByteArray text(rows * rowBytes + 2, Qt::Uninitialized);
    Bands bands(rgb, hooks, text.data(), rowBytes, (rows + kBandRows - 1) / kBandRows);
    std::shared_ptr<const RampTable> helperTable = table;
    DrawBesideAHelper(
        hooks.helpers, [&] { bands.DrawCatching(helperTable); },
        [&] { bands.DrawCatching(table); });
    if (bands.failure) std::rethrow_exception(bands.failure);
    if (bands.cancelled) return std::nullopt;
    const int undrawnBand = bands.firstUndrawnBand.load();
    if (undrawnBand >= bands.bandCount) {
        AppendLineBreak(text.data() + qint64(rows) * rowBytes);
        return text;
    }
    const int firstUndrawnRow = 1 + undrawnBand * kBandRows;
    if (!RenderRowsInOrder(rgb, firstUndrawnRow, hooks, table, text,
                           qint64(firstUndrawnRow - 1) * rowBytes))
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<QByteArray> RenderText(const QImage& picture, const RenderHooks& hooks) {
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    std::shared_ptr<const RampTable> table;
    QByteArray text;
    if (qint64(rgb.width()) * rgb.height() >= kParallelPixels && rgb.height() > kBandRows) {
        const QString ramp = hooks.ramp();
        if (ramp.isEmpty()) throw Failure(kEmptyRamp);
        table = RampTable::For(ramp, hooks.layout);
        if (table->isAscii()) return RenderInBands(rgb, hooks, table);
    }
    if (!RenderRowsInOrder(rgb, 1, hooks, table, text, 0)) return std::nullopt;
    return text;
}

PixelValue ColouredText::ColourAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows() || column >= columns()) return RgbOf(kFailedRead);
    return PixelValueOf(picture.pixel(column + 1, row + 1));
}

PixelValue ColouredText::BackgroundAt(int row, int column) const {
    if (!hasBackgrounds() || row < 0 || column < 0 || row >= rows() || column >= columns())
        return RgbOf(kFailedRead);
    return PixelValueOf(backgrounds.pixel(column + 1, row + 1));
}

QImage CellColours(int columns, int rows) {
    QImage colours(columns + 1, rows + 1, QImage::Format_RGB32);
    colours.fill(Qt::white);
    return colours;
}

namespace {
// How much of its ink's colour a pixel asks for, as a brightness the ramp's rule takes: its own
// brightness where the ink is black, or where it is white (a cell shown on its dark colour) the
// brightness of the opposite tone, so that its lightness is what is inked.
float InkedBrightness(QRgb rgb, bool cellsOnTheirColour) {
    const float brightness = Brightness(SumOf(rgb));
    if (!cellsOnTheirColour || IsLightColour(qRed(rgb), qGreen(rgb), qBlue(rgb))) return brightness;
    return 1.0f - brightness;
}

// The ramp's characters for each pixel's dithered tone; the layout of RenderText.
std::optional<QByteArray> RenderDithered(const QImage& rgb, Dither dither, bool cellsOnTheirColour,
                                         const RenderHooks& hooks) {
    const QString ramp = hooks.ramp();
    if (ramp.isEmpty()) throw Failure(kEmptyRamp);
    // Each character of the ramp as UTF-8, once.
    const QList<QByteArray> characters = RampCells(ramp, hooks.layout);
    const int highest = int(characters.size()) - 1;
    const int width = qMax(rgb.width() - 1, 0), height = qMax(rgb.height() - 1, 0);
    // Tones as the ramp's positions count them, 0 the darkest character, highest the lightest.
    RowDitherer dithering(width, height, highest, dither);
    std::vector<float> tones(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(width));
    qsizetype widest = 1;
    for (const QByteArray& character : characters) widest = qMax(widest, character.size());
    QByteArray text;
    text.reserve((width * widest + 2) * qsizetype(height) + 2);
    for (int y = 0; y < height; ++y) {
        if (hooks.cancel && hooks.cancel->load(std::memory_order_relaxed)) return std::nullopt;
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y + 1)) + 1;
        for (int x = 0; x < width; ++x)
            tones[std::size_t(x)] = InkedBrightness(line[x], cellsOnTheirColour) * highest;
        if (dither == Dither::None) {
            // The ramp's own rule: the position of the tone rounded down.
            for (int x = 0; x < width; ++x)
                levels[std::size_t(x)] = std::uint8_t(std::min(
                    highest, int(std::floor(double(InkedBrightness(line[x], cellsOnTheirColour)) *
                                            highest))));
        } else {
            dithering.Next(tones.data(), levels.data());
        }
        for (int x = 0; x < width; ++x)
            text += characters[qsizetype(highest - levels[std::size_t(x)])];
        text += kLineBreak;
        if (hooks.rowDone) hooks.rowDone(y + 1, height);
    }
    text += kLineBreak;
    return text;
}
}  // namespace

namespace {
// The picture one pixel larger at its top and left, so that the ramp's rule, which leaves out
// the first row and column, draws every pixel of it (a picture scaled to a width is all art).
QImage WithALeadingRowAndColumn(const QImage& picture) {
    QImage bordered(picture.width() + 1, picture.height() + 1, QImage::Format_RGB32);
    if (bordered.isNull()) return bordered;
    bordered.fill(Qt::white);
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(bordered.scanLine(y + 1) + 4, picture.constScanLine(y), size_t(rowBytes));
    return bordered;
}
}  // namespace

std::optional<ColouredText> DrawRamp(const QImage& picture, const DrawingStyle& style,
                                     const RenderHooks& hooks) {
    QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    if (!GridOf(style).skipsFirstRowAndColumn && !rgb.isNull()) {
        rgb = WithALeadingRowAndColumn(rgb);
        if (rgb.isNull()) throw std::bad_alloc();
    }
    const Dither dither = DitherFor(Symbols::Ramp, style.dither);
    RenderHooks laidOut = hooks;
    laidOut.layout = style.rampLayout;
    std::optional<QByteArray> text =
        dither == Dither::None && !style.cellsOnTheirColour
            ? RenderText(rgb, laidOut)
            : RenderDithered(rgb, dither, style.cellsOnTheirColour, laidOut);
    if (!text) return std::nullopt;
    return ColouredText{std::move(*text), rgb, QImage(), style.rampLayout};
}

}  // namespace glyphcaster
