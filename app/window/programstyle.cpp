// The application's style, with the menu bar's one start-up icon drawn rather than read.
#include "app/window/programstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace glyphcaster {

namespace {
// The menu bar's overflow arrow (shown only on a bar too narrow for its menus), drawn as two
// chevrons in the window's text colour at the toolkit's 16 pixels.
QIcon OverflowArrow() {
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 1.5));
    for (const qreal left : {4.0, 8.5}) {
        painter.drawPolyline(
            QPolygonF({QPointF(left, 4.5), QPointF(left + 3.5, 8.0), QPointF(left, 11.5)}));
    }
    return QIcon(arrow);
}
}  // namespace

ProgramStyle::ProgramStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton) return OverflowArrow();
    return QProxyStyle::standardIcon(icon, option, widget);
}

void UseProgramStyle() {
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

}  // namespace glyphcaster
