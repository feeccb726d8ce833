// The preview's art drawn cell by cell from prepared glyphs, only the part in sight.
#include "app/preview/glyphview.h"

#include <QAccessibleWidget>

#include "art/glyphs.h"
#include "convert/exporters.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>
#include <optional>

namespace glyphcaster {

namespace {
// The starting size; SetPointSize keeps any size within 1 to 96 points.
constexpr qreal kDefaultPointSize = 9;
// Used only when installed; otherwise the system's fixed-pitch font stays.
const QString kArtFont = QStringLiteral("DejaVu Sans Mono");
// Keys of characters of several code points, past the last code point.
constexpr uint kCharacterKeys = 0x110000;
// Paper and ink swap when backgrounds are shown: the frame is then filled with ink.
const QRgb kPaper = qRgb(255, 255, 255);
const QRgb kInk = qRgb(0, 0, 0);

// True when every byte is below 0x80, and for an empty text; such a text lets RowCharacters take
// one key per byte without decoding UTF-8.
bool IsAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Lays a cell's glyph in ink over paper: each pixel is the ink by the glyph's coverage, the paper
// beyond. Without a paper of its own the cell is on the frame's white, which is left as it is.
void DrawCell(QImage& image, int left, int top, const QImage& glyph, QRgb ink,
              std::optional<QRgb> ownPaper = std::nullopt) {
    // Each channel is mixed by coverage a out of 255: with black ink on white paper, a = 128 gives
    // (0·128 + 255·127) / 255 = 127.
    const QRgb paper = ownPaper.value_or(kPaper);
    const int red = qRed(ink), green = qGreen(ink), blue = qBlue(ink);
    const int paperRed = qRed(paper), paperGreen = qGreen(paper), paperBlue = qBlue(paper);
    const bool fill = ownPaper.has_value();
    // Width and height stop at the image's right and bottom edges; starting at -left and -top
    // skips the part of a cell scrolled off the top or left, where the origin made them negative.
    const int width = qMin(glyph.width(), image.width() - left);
    const int height = qMin(glyph.height(), image.height() - top);
    for (int y = qMax(0, -top); y < height; ++y) {
        const uchar* coverage = glyph.constScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(top + y)) + left;
        for (int x = qMax(0, -left); x < width; ++x) {
            const int a = coverage[x];
            // Zero coverage is skipped only without a paper of its own, so the frame's fill shows
            // through.
            if (a == 0 && !fill) continue;
            out[x] = qRgb((red * a + paperRed * (255 - a)) / 255,
                          (green * a + paperGreen * (255 - a)) / 255,
                          (blue * a + paperBlue * (255 - a)) / 255);
        }
    }
}
}  // namespace

GlyphView::GlyphView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The font shapes are chosen by, where it is installed (the package depends on it).
    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::families().contains(kArtFont)) font_.setFamily(kArtFont);
    font_.setStyleHint(QFont::Monospace);
    SetPointSize(kDefaultPointSize);
    // No automatic fill: paintEvent covers the whole viewport each time, with the frame or the
    // message's fill.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

// The message is cleared so the art shows. IndexRows runs before the scroll bars are sized and the
// view repainted, since it resets the row index, the columns and the glyph cache that drawing
// reads.
void GlyphView::SetDocument(const ColouredText& document) {
    document_ = document;
    message_.clear();
    IndexRows();
    UpdateScrollBars();
    viewport()->update();
}

// The message takes the place of the art in paintEvent until SetDocument clears it; the document
// is kept.
void GlyphView::SetMessage(const QString& message) {
    message_ = message;
    viewport()->update();
}

// Only a repaint: cached glyphs hold coverage alone, colours are applied while drawing, so the
// cache stays valid.
void GlyphView::SetColoured(bool coloured) {
    coloured_ = coloured;
    viewport()->update();
}

void GlyphView::SetBackground(bool background) {
    background_ = background;
    viewport()->update();
}

// Both cell sides are at least 1 pixel, so paintEvent never divides by zero. The cache is emptied
// because glyphs are drawn at the cell size.
void GlyphView::SetPointSize(qreal points) {
    font_.setPointSizeF(qBound<qreal>(1, points, 96));
    const QFontMetrics metrics(font_);
    cell_ = QSize(qMax(1, metrics.horizontalAdvance(QLatin1Char('M'))), qMax(1, metrics.height()));
    ascent_ = metrics.ascent();
    glyphs_.clear();
    UpdateScrollBars();
    viewport()->update();
}

// Rows start at the text's start and after each "\r\n"; the text holds rows() of them.
void GlyphView::IndexRows() {
    // Row starts, the character keys and the glyphs are all rebuilt, since keys past
    // kCharacterKeys index characters_ and the cached glyphs belong to those keys.
    rowStarts_.clear();
    columns_ = document_.columns();
    ascii_ = IsAscii(document_.text);
    characters_.clear();
    characterKeys_.clear();
    glyphs_.clear();
    cellColumns_ = 1;
    const QByteArray& text = document_.text;
    qsizetype start = 0;
    // For "ab\r\ncd\r\n" with two rows the starts are 0 and 4; the loop stops early when no
    // further '\n' is found.
    for (int row = 0; row < document_.rows(); ++row) {
        rowStarts_ << start;
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0) break;
        start = end + 1;
    }
    // Cells as many columns wide as the first row's cells are, each.
    if (document_.layout == RampLayout::AsSeen && !ascii_ && !rowStarts_.isEmpty() &&
        columns_ > 0) {
        qsizetype end = text.indexOf('\r', rowStarts_.first());
        if (end < 0) end = text.size();
        int columns = 0;
        for (const char32_t codePoint :
             QString::fromUtf8(text.constData() + rowStarts_.first(), end - rowStarts_.first())
                 .toUcs4())
            columns += TerminalColumnsOf(codePoint);
        cellColumns_ = qMax(1, columns / columns_);
    }
}

// A single code point is its own key. Longer characters get keys from 0x110000 upward in the order
// first seen (the first 0x110000, the next 0x110001), and a repeated one finds its key in
// characterKeys_.
uint GlyphView::KeyOf(const QString& character) const {
    const QList<uint> codePoints = character.toUcs4();
    if (codePoints.size() == 1) return codePoints.first();
    const auto known = characterKeys_.constFind(character);
    if (known != characterKeys_.cend()) return *known;
    characters_ << character;
    return *characterKeys_.insert(character, kCharacterKeys + uint(characters_.size() - 1));
}

// A row ends at its '\r' or at the text's end. ASCII text takes each byte as a key, other layouts
// decode the row to code points, and AsSeen splits the row into cells by byte offsets from the
// row's start.
QList<uint> GlyphView::RowCharacters(int row) const {
    const QByteArray& text = document_.text;
    const qsizetype start = rowStarts_.at(row);
    qsizetype end = text.indexOf('\r', start);
    if (end < 0) end = text.size();
    if (ascii_) {
        QList<uint> characters;
        characters.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) characters << uchar(text.at(i));
        return characters;
    }
    if (document_.layout != RampLayout::AsSeen)
        return QString::fromUtf8(text.constData() + start, end - start).toUcs4();
    // Each cell's character, without the spaces that fill it to its columns.
    QList<uint> characters;
    const QList<qsizetype> starts =
        CellStartsAsSeen(text.constData() + start, end - start, columns_);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // The last cell runs to the row's end, counted from the row's start.
        const qsizetype cellEnd = i + 1 < starts.size() ? starts[i + 1] : end - start;
        QString character =
            QString::fromUtf8(text.constData() + start + starts[i], cellEnd - starts[i]);
        while (character.size() > 1 && character.endsWith(u' ')) character.chop(1);
        characters << KeyOf(character);
    }
    return characters;
}

// Glyphs are cached per key until the size or the document changes. Keys past kCharacterKeys take
// their text from characters_, and only single code points are offered to DrawnByTheTerminal.
const QImage& GlyphView::Glyph(uint key) const {
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return *found;
    const char32_t codePoint = key;
    const QString character = key >= kCharacterKeys
                                  ? characters_.at(qsizetype(key - kCharacterKeys))
                                  : QString::fromUcs4(&codePoint, 1);
    // Blocks and braille as terminals draw them, the rest from the font.
    if (const std::optional<std::vector<float>> coverage =
            key < kCharacterKeys ? DrawnByTheTerminal(codePoint, cellSize()) : std::nullopt) {
        // The coverage runs row by row, 0 to 1 per pixel, and is scaled to 0–255 alpha.
        QImage alpha(cellSize(), QImage::Format_Alpha8);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x)
                alpha.scanLine(y)[x] =
                    uchar(std::lround(255 * (*coverage)[std::size_t(y) * alpha.width() + x]));
        return *glyphs_.insert(key, alpha);
    }
    QImage drawn(cellSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, ascent_), character);
    }
    return *glyphs_.insert(key, drawn.convertToFormat(QImage::Format_Alpha8));
}

// Only columns the row really has are drawn, so a short row leaves the rest blank. Rows step by
// cell_.height(), columns by cellSize().width().
void GlyphView::DrawCells(QImage& image, QPoint origin, int firstRow, int lastRow, int firstColumn,
                          int lastColumn) const {
    for (int row = firstRow; row < lastRow; ++row) {
        const QList<uint> characters = RowCharacters(row);
        const int top = origin.y() + row * cell_.height();
        for (int column = firstColumn; column < lastColumn && column < characters.size();
             ++column) {
            const int left = origin.x() + column * cellSize().width();
            const PixelValue value = document_.ColourAt(row, column);
            // The low byte is red, the next green, the third blue: 0x0000FF gives pure red.
            const QRgb colour = qRgb(value & 255, (value >> 8) & 255, (value >> 16) & 255);
            // Art of two colours per cell shows both wherever colours are shown.
            if (document_.hasBackgrounds() && (coloured_ || background_)) {
                const PixelValue back = document_.BackgroundAt(row, column);
                DrawCell(image, left, top, Glyph(characters.at(column)), colour,
                         qRgb(back & 255, (back >> 8) & 255, (back >> 16) & 255));
                continue;
            }
            // With backgrounds alone each cell is filled with its colour, and the glyph is drawn
            // in black on light colours and white on dark ones for contrast.
            if (background_) {
                const QRgb ink =
                    IsLightColour(qRed(colour), qGreen(colour), qBlue(colour)) ? kInk : kPaper;
                DrawCell(image, left, top, Glyph(characters.at(column)), ink, colour);
                continue;
            }
            // Spaces are skipped only in this plain case, where they would lay no ink on the
            // frame's fill.
            if (characters.at(column) == uint(' ')) continue;
            DrawCell(image, left, top, Glyph(characters.at(column)), coloured_ ? colour : kInk);
        }
    }
}

// The message wins over the art. Otherwise rows and columns in sight come from the scroll offsets:
// y = 100 with 16-pixel rows and a 300-pixel frame gives rows 6 up to min(rows, 400 / 16 + 1 =
// 26), the +1 catching a row only partly in sight.
void GlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!message_.isEmpty()) {
        painter.fillRect(viewport()->rect(), palette().window());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                         Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    QImage frame(viewport()->size(), QImage::Format_RGB32);
    frame.fill(background_ ? kInk : kPaper);
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    const int firstRow = y / cell_.height();
    const int lastRow = qMin(rows(), (y + frame.height()) / cell_.height() + 1);
    const int firstColumn = x / cellSize().width();
    const int lastColumn = qMin(columns_, (x + frame.width()) / cellSize().width() + 1);
    // The origin moves by the scroll offsets, so the cells in sight land at the frame's top left.
    DrawCells(frame, QPoint(-x, -y), firstRow, lastRow, firstColumn, lastColumn);
    painter.drawImage(0, 0, frame);
}

// While the vertical bar is hidden its width is set aside, so a width fitted to this still fits
// once the bar appears; the result is at least 1.
int GlyphView::FitWidth() const {
    const int room = verticalScrollBar()->isVisible()
                         ? 0
                         : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return qMax(1, viewport()->width() - room);
}

void GlyphView::UpdateScrollBars() {
    const QSize whole = ArtSize();
    const QSize seen = viewport()->size();
    // The range is the art less the part in sight, 0 when the art fits; one step is four cells
    // across or two rows down.
    horizontalScrollBar()->setRange(0, qMax(0, whole.width() - seen.width()));
    verticalScrollBar()->setRange(0, qMax(0, whole.height() - seen.height()));
    horizontalScrollBar()->setPageStep(seen.width());
    verticalScrollBar()->setPageStep(seen.height());
    horizontalScrollBar()->setSingleStep(cellSize().width() * 4);
    verticalScrollBar()->setSingleStep(cell_.height() * 2);
}

void GlyphView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Ctrl with the wheel zooms by the sign of the turn alone and does not scroll; a turn with no
// vertical part emits nothing.
void GlyphView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta != 0) emit zoomRequested(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// The whole art at origin 0,0. The product is taken in 64 bits so that large sizes cannot
// overflow; an empty art, one above maxPixels or an image that could not be made returns a null
// image.
QImage GlyphView::DrawAll(qint64 maxPixels) const {
    const QSize whole = ArtSize();
    if (whole.isEmpty() || qint64(whole.width()) * whole.height() > maxPixels) return {};
    QImage image(whole, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(background_ ? kInk : kPaper);
    DrawCells(image, QPoint(0, 0), 0, rows(), 0, columns_);
    return image;
}

namespace {

// The art: its rows as text, read line by line, read-only.
class ArtAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ArtAccessible(GlyphView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }

    // QAccessibleTextInterface: the whole art, no selection, the caret at its start.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return cursor_; }
    void setCursorPosition(int position) override { cursor_ = position; }
    QString text(int start, int end) const override { return Art().mid(start, end - start); }
    int characterCount() const override { return int(Art().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
    using QAccessibleWidget::text;

private:
    // A reader asks for pieces of the text at every caret move: the art's millions of characters
    // are turned into text once per rendering, not once per question.
    const QString& Art() const {
        // A message in the view is read in place of the art.
        const auto* view = static_cast<const GlyphView*>(widget());
        if (!view->message().isEmpty()) return view->message();
        const QByteArray& rows = view->document().text;
        // A new rendering brings a QByteArray that no longer shares data with artFrom_, so sharing
        // means art_ still matches; line breaks become "\n".
        if (!rows.isSharedWith(artFrom_)) {
            artFrom_ = rows;
            art_ = QString::fromUtf8(rows).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        return art_;
    }
    mutable QByteArray artFrom_;  // the rendering art_ was made from, shared, not copied
    mutable QString art_;
    int cursor_ = 0;
};

// Called for every object; other classes get null so the default interfaces still apply.
QAccessibleInterface* ArtAccessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String("glyphcaster::GlyphView")) return nullptr;
    return new ArtAccessible(static_cast<GlyphView*>(object));
}

}  // namespace

void InstallArtAccessibility() {
    // The static's initialiser runs once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(ArtAccessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace glyphcaster
