// The pointer's shape over the window's areas, as the design gives it, except while the window is
// busy.
#include "app/window/hoverpointer.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

#include "app/window/filelistview.h"
#include "app/window/windowpointer.h"

namespace glyphcaster {

HoverPointer::HoverPointer(WindowPointer& pointer, const Areas& areas, QObject* parent)
    : QObject(parent), pointer_(pointer), areas_(areas) {
    // Each area answers its own pointer moves; they do not travel on to the area around it.
    for (QWidget* area : areas_.buttons + areas_.surfaces) {
        area->setMouseTracking(true);
        area->setAttribute(Qt::WA_NoMousePropagation);
        area->installEventFilter(this);
    }
    areas_.window->setMouseTracking(true);
    areas_.window->installEventFilter(this);
    areas_.list->viewport()->setMouseTracking(true);
    connect(areas_.list, &FileListView::pointerMoved, this, &HoverPointer::ShowOrdinaryPointer);
    for (QWidget* quiet : areas_.quiet) {
        quiet->setAttribute(Qt::WA_NoMousePropagation);
        quiet->installEventFilter(this);
    }
}

// Stopping pointer moves from travelling on stops the wheel too; but the wheel scrolls wherever
// the pointer is, so over a control that has no use for it, it goes to the scrolling area the
// window sits in on a small screen. Controls that scroll or choose with the wheel keep it.
bool HoverPointer::PassWheelOn(QWidget* area, QWheelEvent* wheel) {
    if (qobject_cast<QAbstractScrollArea*>(area) || qobject_cast<QComboBox*>(area)) return false;
    for (QWidget* up = area->parentWidget(); up; up = up->parentWidget()) {
        auto* scroller = qobject_cast<QAbstractScrollArea*>(up);
        if (!scroller) continue;
        QWheelEvent passed(scroller->viewport()->mapFromGlobal(wheel->globalPosition()),
                           wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                           wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                           wheel->source());
        QCoreApplication::sendEvent(scroller->viewport(), &passed);
        return true;
    }
    return false;
}

void HoverPointer::ShowOrdinaryPointer() {
    if (!pointer_.busy()) pointer_.Set(PointerState::Default);
}

bool HoverPointer::eventFilter(QObject* watched, QEvent* event) {
    auto* area = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Wheel && area)
        return PassWheelOn(area, static_cast<QWheelEvent*>(event));
    if (event->type() != QEvent::MouseMove || pointer_.busy() || areas_.quiet.contains(area))
        return false;
    // A disabled button takes no click, so it is no place for the hand: it counts as the
    // surface around it.
    if (areas_.buttons.contains(area) && area->isEnabled()) {
        pointer_.Set(PointerState::Custom);
    } else if (area == areas_.window || areas_.surfaces.contains(area) ||
               areas_.buttons.contains(area)) {
        pointer_.Set(PointerState::Default);
    }
    return false;
}

}  // namespace glyphcaster
