// What a screen reader is told about the window and its controls beyond the toolkit's accounts.
#include "app/access/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QToolButton>

namespace glyphcaster {

namespace {

// A top-level window of the program: a frame to a reader.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A panel that only groups controls inside a frame that is announced already.
class PlainGroupAccessible : public QAccessibleWidget {
public:
    explicit PlainGroupAccessible(QWidget* group) : QAccessibleWidget(group, QAccessible::Client) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
    }
};

// A tool button that is one of several exclusive choices (Fit or Actual): a radio button.
class ChoiceAccessible : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Button()->defaultAction()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            Button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

// The ramp box: on this desktop the toolkit names an editable box by its text, so a reader
// announced "three blanks, three dots..." for the ramp box. Its name says what it is for; its
// value is the ramp.
class RampBoxAccessible : public QAccessibleWidget {
public:
    explicit RampBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentTextChanged(QString)"));
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = Box()->isEditable();
        state.expandable = true;
        state.expanded = Box()->view() && Box()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            Box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

bool IsExclusiveChoice(const QToolButton* button) {
    const QAction* action = button->defaultAction();
    return action && action->isCheckable() && action->actionGroup() &&
           action->actionGroup()->isExclusive();
}

QAccessibleInterface* ProgramAccessible(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    // The design's client area is a frame of its own only when it is shown alone; under the
    // menu bar it is a part of the program's window, which is the frame.
    if (className == QLatin1String("glyphcaster::Form1") ||
        className == QLatin1String("glyphcaster::PreviewWindow"))
        return widget->isWindow() ? static_cast<QAccessibleInterface*>(new WindowAccessible(widget))
                                  : new PlainGroupAccessible(widget);
    if (widget->objectName() == QLatin1String("Frame4")) return new PlainGroupAccessible(widget);
    if (widget->objectName() == QLatin1String("Combo1"))
        if (auto* box = qobject_cast<QComboBox*>(widget)) return new RampBoxAccessible(box);
    if (auto* button = qobject_cast<QToolButton*>(widget); button && IsExclusiveChoice(button))
        return new ChoiceAccessible(button);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ProgramAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace glyphcaster
