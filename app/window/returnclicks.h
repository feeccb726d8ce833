#pragma once

#include <QAbstractButton>
#include <QKeyEvent>
#include <QObject>

namespace glyphcaster {

// Return or Enter on a focused push button clicks it, as Space does. The toolkit only does that
// for buttons of dialogs; on the system the window was designed for, every push button does.
class ReturnClicks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
        if (button->isEnabled()) button->animateClick();
        return true;
    }
};

}  // namespace glyphcaster
