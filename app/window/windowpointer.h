#pragma once

#include <QCursor>
#include <optional>

class QWidget;

namespace glyphcaster {

// The window's pointer: default, arrow, busy (the hourglass) or the custom hand.
enum class PointerState { Default = 0, Arrow = 1, Busy = 11, Custom = 99 };

// The window's pointer state and the cursor it shows. Long work (a conversion run, a folder
// scan) holds the busy pointer while it works; it stays busy while any of them holds it, so one
// ending never clears another's hold. The busy state is what keeps removal and clearing out.
class WindowPointer {
public:
    explicit WindowPointer(QWidget* window) : window_(window) {}

    PointerState state() const { return state_; }
    bool busy() const { return state_ == PointerState::Busy; }
    void Set(PointerState state);
    void HoldBusy();
    void ReleaseBusy();
    // HoldBusy when held, else ReleaseBusy: for work that tells its busy state as a flag.
    void SetHolding(bool held) { held ? HoldBusy() : ReleaseBusy(); }
    // The hand from the pointer file; the toolkit's pointing hand when there is none.
    void SetCustomCursor(const QCursor& cursor) { custom_ = cursor; }

private:
    QWidget* window_;
    PointerState state_ = PointerState::Default;
    int busyHolds_ = 0;
    std::optional<QCursor> custom_;
};

}  // namespace glyphcaster
