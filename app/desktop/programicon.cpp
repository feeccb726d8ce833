// Draws the program's icon at any size, with no image file.
#include "app/desktop/programicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace glyphcaster {

namespace {
// Cells per side, 25 in all; 2 * kCells - 1 = 9 is the count of diagonals the weight spreads over.
constexpr int kCells = 5;
const QColor kTileTop(38, 48, 72);
const QColor kTileBottom(16, 20, 32);

struct Cell {
    QRectF square;
    QColor colour;
};

// The icon's shapes for a square of `size` units: drawn as pixels and written as SVG alike.
struct IconShapes {
    QRectF tile;
    qreal radius;
    std::vector<Cell> cells;
};

// At size 256 the margin is 10.24, the tile 235.52 wide with corner radius 46.08, and the grid's
// pitch 37.6832.
IconShapes ShapesOf(qreal size) {
    IconShapes shapes;
    const qreal margin = size * 0.04;
    shapes.tile = QRectF(margin, margin, size - 2 * margin, size - 2 * margin);
    shapes.radius = size * 0.18;
    // The grid spans 80% of the tile, leaving a tenth on each side; the tile is square, so its
    // width serves for the rows too.
    const qreal pitch = shapes.tile.width() * 0.8 / kCells;
    const QPointF origin =
        shapes.tile.topLeft() + QPointF(shapes.tile.width() * 0.1, shapes.tile.height() * 0.1);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // weight is 1/9 at the top-left cell and 1 at the bottom-right, equal along each
            // diagonal between them.
            const qreal weight = (row + column + 1.0) / (2 * kCells - 1);
            // side runs from about 0.28 to 0.9 of the pitch, so neighbouring cells are always at
            // least a tenth of a pitch apart.
            const qreal side = pitch * (0.2 + 0.7 * weight);
            const QPointF centre = origin + QPointF((column + 0.5) * pitch, (row + 0.5) * pitch);
            // Red rises and blue falls with weight: the top-left cell is (133, 200, 249), the
            // bottom-right (240, 200, 195).
            shapes.cells.push_back(
                {QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                 QColor(120 + int(120 * weight), 200, 255 - int(60 * weight))});
        }
    }
    return shapes;
}
}  // namespace

QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const IconShapes shapes = ShapesOf(size);
    QPainterPath rounded;
    // The radius is in the tile's own units, matching the SVG's rx.
    rounded.addRoundedRect(shapes.tile, shapes.radius, shapes.radius);
    QLinearGradient background(shapes.tile.topLeft(), shapes.tile.bottomRight());
    background.setColorAt(0, kTileTop);
    background.setColorAt(1, kTileBottom);
    painter.fillPath(rounded, background);
    for (const Cell& cell : shapes.cells) painter.fillRect(cell.square, cell.colour);
    return image;
}

// Laid out once at 256 units; the viewBox lets the file scale to any size.
QByteArray ProgramIconSvg() {
    constexpr qreal kSize = 256;
    const IconShapes shapes = ShapesOf(kSize);
    const auto number = [](qreal value) { return QByteArray::number(value, 'g', 6); };
    // The gradient's 0-to-1 coordinates are in the tile's bounding box, so it runs corner to
    // corner as in DrawProgramIcon.
    QByteArray svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "<defs><linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"" +
        kTileTop.name().toLatin1() +
        "\"/>"
        "<stop offset=\"1\" stop-color=\"" +
        kTileBottom.name().toLatin1() +
        "\"/>"
        "</linearGradient></defs>\n";
    // With ry absent, SVG uses rx for it, so the corners match the drawn ones.
    svg += "<rect x=\"" + number(shapes.tile.x()) + "\" y=\"" + number(shapes.tile.y()) +
           "\" width=\"" + number(shapes.tile.width()) + "\" height=\"" +
           number(shapes.tile.height()) + "\" rx=\"" + number(shapes.radius) +
           "\" fill=\"url(#tile)\"/>\n";
    for (const Cell& cell : shapes.cells) {
        svg += "<rect x=\"" + number(cell.square.x()) + "\" y=\"" + number(cell.square.y()) +
               "\" width=\"" + number(cell.square.width()) + "\" height=\"" +
               number(cell.square.height()) + "\" fill=\"" + cell.colour.name().toLatin1() +
               "\"/>\n";
    }
    return svg + "</svg>\n";
}

namespace {
// Draws the icon at the size asked for, when it is asked for: drawing every size at start-up
// would cost the window's start a few milliseconds for sizes nobody shows.
class DrawnIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawImage(rect, DrawProgramIcon(qMin(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Square at the shorter side: asked for 48 by 32, it draws 32 by 32.
        return QPixmap::fromImage(DrawProgramIcon(qMin(size.width(), size.height())));
    }
    QIconEngine* clone() const override { return new DrawnIconEngine; }
    // These sizes are offered to the toolkit; any other size is still drawn on demand.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }
};
}  // namespace

QIcon ProgramIcon() {
    return QIcon(new DrawnIconEngine);
}

}  // namespace glyphcaster
