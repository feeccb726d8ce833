#include "app/programicon.h"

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
    rounded.addRoundedRect(tile, size * 0.18, size * 0.18);
    QLinearGradient background(tile.topLeft(), tile.bottomRight());
    background.setColorAt(0, QColor(38, 48, 72));
    background.setColorAt(1, QColor(16, 20, 32));
    painter.fillPath(rounded, background);

    constexpr int kCells = 5;
    const qreal pitch = tile.width() * 0.8 / kCells;
    const QPointF origin = tile.topLeft() + QPointF(tile.width() * 0.1, tile.height() * 0.1);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            const qreal weight = (row + column + 1.0) / (2 * kCells - 1);
            const qreal side = pitch * (0.2 + 0.7 * weight);
            const QPointF centre = origin + QPointF((column + 0.5) * pitch, (row + 0.5) * pitch);
            painter.fillRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                             QColor(120 + int(120 * weight), 200, 255 - int(60 * weight)));
        }
    }
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    return icon;
}

}  // namespace glyphcaster
