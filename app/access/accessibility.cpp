// What a screen reader is told about the window and its controls beyond the toolkit's accounts.
#include "app/access/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QWindow>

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

bool IsExclusive(const QAction* action) {
    return action && action->isCheckable() && action->actionGroup() &&
           action->actionGroup()->isExclusive();
}

bool IsExclusiveChoice(const QToolButton* button) {
    return IsExclusive(button->defaultAction());
}

// The menu or menu bar an action is an item of; none for an action that is in no menu.
QWidget* MenuHolding(const QAction* action) {
    for (QObject* holder : action->associatedObjects())
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder))
            return static_cast<QWidget*>(holder);
    return nullptr;
}

QString WithoutMnemonic(QString text) {
    // "&&" is a plain "&"; a lone "&" marks the letter after it.
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
}

// An item of a menu. A toggle is a check box to a reader, one of an exclusive group a radio
// button, checked or not: the toolkit's own items are all plain menu items, whose "checkable"
// this desktop's bridge does not pass on, so a reader could not tell an unchecked toggle (Keep
// Folders, an unchosen Symbols item) from a command.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction* action, QWidget* menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_);
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return WithoutMnemonic(action_->text());
        if (t == QAccessible::Accelerator) return action_->shortcut().toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QRect place;
        if (auto* menu = qobject_cast<QMenu*>(menu_.data())) place = menu->actionGeometry(action_);
        if (auto* bar = qobject_cast<QMenuBar*>(menu_.data())) place = bar->actionGeometry(action_);
        return place.translated(menu_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        if (action_->isSeparator()) return QAccessible::Separator;
        if (!action_->isCheckable()) return QAccessible::MenuItem;
        return IsExclusive(action_) ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !menu_->isVisible() || !action_->isVisible();
        const auto* menu = qobject_cast<QMenu*>(menu_.data());
        const auto* bar = qobject_cast<QMenuBar*>(menu_.data());
        state.focused =
            (menu && menu->activeAction() == action_) || (bar && bar->activeAction() == action_);
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // QAccessibleActionInterface: a submenu is shown, a command or a toggle pressed.
    QStringList actionNames() const override {
        if (action_->isSeparator()) return {};
        if (action_->menu()) return {showMenuAction()};
        return action_->isCheckable() ? QStringList{toggleAction(), pressAction()}
                                      : QStringList{pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled()) return;
        if (name == pressAction() || name == toggleAction()) {
            action_->trigger();
        } else if (name == showMenuAction()) {
            if (auto* menu = qobject_cast<QMenu*>(menu_.data())) menu->setActiveAction(action_);
            if (auto* bar = qobject_cast<QMenuBar*>(menu_.data())) bar->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAction> action_;
    QPointer<QWidget> menu_;
};

// A menu: its items are the program's own (above), each found by its action.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(Menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> items = Menu()->actions();
        return index >= 0 && index < items.size()
                   ? QAccessible::queryAccessibleInterface(items[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(Menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* item = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }
    // Its parent is the item that opens it, in a menu bar or another menu.
    QAccessibleInterface* parent() const override {
        QAction* opening = Menu()->menuAction();
        if (opening && MenuHolding(opening)) return QAccessible::queryAccessibleInterface(opening);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !Menu()->title().isEmpty())
            return WithoutMnemonic(Menu()->title());
        return QAccessibleWidget::text(t);
    }

private:
    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

QAccessibleInterface* ProgramAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("QAction")) {
        auto* action = static_cast<QAction*>(object);
        QWidget* menu = MenuHolding(action);
        return menu ? new MenuItemAccessible(action, menu) : nullptr;
    }
    if (className == QLatin1String("QMenu")) return new MenuAccessible(static_cast<QMenu*>(object));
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
