// Hover feedback: the pointer becomes a hand over the push buttons and the ordinary pointer over
// the rest of the window, and never replaces the busy pointer.
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "app/captionbar.h"
#include "app/colouredtextview.h"
#include "app/filelistview.h"
#include "app/form1.h"

namespace glyphcaster {

void Form1::WatchPointerMoves() {
    handAreas_ = {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton7};
    defaultAreas_ = {Frame1, Frame2, Frame4, Frame5, Text1, RichTextBox1};
    // Each area answers its own pointer moves; they do not travel on to the area around it.
    for (QWidget* area : handAreas_ + defaultAreas_) {
        area->setMouseTracking(true);
        area->setAttribute(Qt::WA_NoMousePropagation);
        area->installEventFilter(this);
    }
    setMouseTracking(true);
    installEventFilter(this);
    ListView1->viewport()->setMouseTracking(true);
    connect(ListView1, &FileListView::pointerMoved, this, [this] {
        if (pointerState_ != PointerState::Busy) SetPointerState(PointerState::Default);
    });
    // Moves over these controls stay with them, so they leave the pointer as it is.
    for (QWidget* quiet : std::initializer_list<QWidget*>{
             Option1, Option2, Option3, Option4, Option5, Combo1, ProgressBar1, ProgressBar2})
        quiet->setAttribute(Qt::WA_NoMousePropagation);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && pointerState_ != PointerState::Busy) {
        QWidget* area = qobject_cast<QWidget*>(watched);
        // A disabled button takes no click, so it is no place for the hand: it counts as the
        // surface around it.
        if (handAreas_.contains(area) && area->isEnabled()) {
            SetPointerState(PointerState::Custom);
        } else if (handAreas_.contains(area)) {
            SetPointerState(PointerState::Default);
        } else if (area == this || defaultAreas_.contains(area)) {
            SetPointerState(PointerState::Default);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace glyphcaster
