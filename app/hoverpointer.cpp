#include "app/hoverpointer.h"

#include <QEvent>
#include <QWidget>

#include "app/filelistview.h"
#include "app/windowpointer.h"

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
    for (QWidget* quiet : areas_.quiet) quiet->setAttribute(Qt::WA_NoMousePropagation);
}

void HoverPointer::ShowOrdinaryPointer() {
    if (!pointer_.busy()) pointer_.Set(PointerState::Default);
}

bool HoverPointer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || pointer_.busy()) return false;
    auto* area = qobject_cast<QWidget*>(watched);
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
