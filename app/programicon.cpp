/*
 * Draws the program's icon by hand instead of loading it from a file. The picture is a rounded
 * dark tile with a diagonal gradient and a 5×5 grid of squares that grow larger and shift colour
 * towards the bottom-right corner. ProgramIcon returns an icon backed by a stateless engine that
 * calls DrawProgramIcon each time a size is asked for, so only the sizes actually shown are ever
 * drawn.
 */
#include "app/programicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace glyphcaster {

QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size * 0.04;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    QPainterPath rounded;
    // The corner radius is 18% of the whole size, so the tile's shape looks the same at every
    // size.
    rounded.addRoundedRect(tile, size * 0.18, size * 0.18);
    QLinearGradient background(tile.topLeft(), tile.bottomRight());
    background.setColorAt(0, QColor(38, 48, 72));
    background.setColorAt(1, QColor(16, 20, 32));
    painter.fillPath(rounded, background);

    constexpr int kCells = 5;
    // The grid spans the middle 80% of the tile, leaving 10% on each side (see origin). At size 64
    // the tile is 58.88 wide, so each cell's pitch is about 9.42.
    const qreal pitch = tile.width() * 0.8 / kCells;
    const QPointF origin = tile.topLeft() + QPointF(tile.width() * 0.1, tile.height() * 0.1);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Weight runs from 1/9 at the top-left cell to (4+4+1)/9 = 1 at the bottom-right. So a
            // square's side runs from 0.28 to 0.9 of the pitch, red from 133 to 240, and blue from
            // 249 to 195.
            const qreal weight = (row + column + 1.0) / (2 * kCells - 1);
            const qreal side = pitch * (0.2 + 0.7 * weight);
            const QPointF centre = origin + QPointF((column + 0.5) * pitch, (row + 0.5) * pitch);
            painter.fillRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                             QColor(120 + int(120 * weight), 200, 255 - int(60 * weight)));
        }
    }
    return image;
}

namespace {
// Draws the icon at the size asked for, when it is asked for: drawing every size at start-up
// would cost the window's start a few milliseconds for sizes nobody shows.
class DrawnIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // The image is drawn square from the shorter side and stretched into rect by drawImage.
        painter->drawImage(rect, DrawProgramIcon(qMin(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(DrawProgramIcon(qMin(size.width(), size.height())));
    }
    QIconEngine* clone() const override { return new DrawnIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }
};
}  // namespace

QIcon ProgramIcon() {
    return QIcon(new DrawnIconEngine);
}

}  // namespace glyphcaster
