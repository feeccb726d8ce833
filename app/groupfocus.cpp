// Tab into an option group lands on its chosen button, as the design's keyboard order has it.
#include "app/groupfocus.h"

#include <QFocusEvent>
#include <QObject>
#include <QRadioButton>
#include <QWidget>

namespace glyphcaster {

namespace {

// Only direct children of the button's parent count, so a button in a nested frame is no sibling;
// with no parent, or no other checked auto-exclusive button, there is nothing to move to.
QRadioButton* ChosenSibling(const QRadioButton* button) {
    if (!button->parentWidget()) return nullptr;
    for (QRadioButton* sibling :
         button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (sibling != button && sibling->autoExclusive() && sibling->isChecked()) return sibling;
    return nullptr;
}

class ChosenOptionFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Clicks and shortcuts keep their focus; only Tab or Backtab into an unchosen exclusive button
    // moves on to the chosen one, with the same reason. The event is never consumed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
        auto* button = static_cast<QRadioButton*>(watched);
        if (button->isChecked() || !button->autoExclusive()) return false;
        if (QRadioButton* chosen = ChosenSibling(button)) chosen->setFocus(reason);
        return false;
    }
};

}  // namespace

// The window owns the filter; only buttons that exist when this is called are watched.
void LandTabOnChosenOptions(QWidget* window) {
    auto* filter = new ChosenOptionFocus(window);
    for (QRadioButton* button : window->findChildren<QRadioButton*>())
        button->installEventFilter(filter);
}

}  // namespace glyphcaster
