// Tab into an option group lands on its chosen button, as the design's keyboard order has it.
#include "app/window/groupfocus.h"

#include <QObject>
#include <QRadioButton>
#include <QWidget>

namespace glyphcaster {

namespace {

QList<QRadioButton*> GroupOf(const QRadioButton* button) {
    QList<QRadioButton*> group;
    if (!button->parentWidget()) return group;
    for (QRadioButton* sibling :
         button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (sibling->autoExclusive()) group << sibling;
    return group;
}

// Only the chosen button of a group takes the focus by Tab: Tab never passes over another one
// on its way (a reader would announce the passing button, and Space there would change the
// choice). The arrow keys still move through the whole group. A group with nothing chosen is
// entered at its first button.
void LetTabReachOnlyTheChosen(const QList<QRadioButton*>& group) {
    bool anyChosen = false;
    for (const QRadioButton* button : group) anyChosen = anyChosen || button->isChecked();
    for (QRadioButton* button : group) {
        const bool reachable = !anyChosen || button->isChecked();
        button->setFocusPolicy(reachable ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

}  // namespace

void LandTabOnChosenOptions(QWidget* window) {
    for (QRadioButton* button : window->findChildren<QRadioButton*>()) {
        if (!button->autoExclusive()) continue;
        QObject::connect(button, &QRadioButton::toggled, button,
                         [button] { LetTabReachOnlyTheChosen(GroupOf(button)); });
        LetTabReachOnlyTheChosen(GroupOf(button));
    }
}

}  // namespace glyphcaster
