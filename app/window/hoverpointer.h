#pragma once

#include <QList>
#include <QObject>

class QWheelEvent;
class QWidget;

namespace glyphcaster {

class FileListView;
class WindowPointer;

// Hover feedback: the pointer becomes the hand over the push buttons and the ordinary pointer
// over the rest of the window, and never replaces the busy pointer. Moves over the quiet
// controls (option buttons, ramp box, bars) leave it as it is.
class HoverPointer : public QObject {
    Q_OBJECT
public:
    struct Areas {
        QWidget* window = nullptr;
        QList<QWidget*> buttons;       // the hand
        QList<QWidget*> surfaces;      // the ordinary pointer
        QList<QWidget*> quiet;         // no change
        FileListView* list = nullptr;  // the ordinary pointer, before its own handling
    };

    HoverPointer(WindowPointer& pointer, const Areas& areas, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowOrdinaryPointer();
    static bool PassWheelOn(QWidget* area, QWheelEvent* wheel);

    WindowPointer& pointer_;
    Areas areas_;
};

}  // namespace glyphcaster
