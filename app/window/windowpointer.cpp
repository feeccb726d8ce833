// The window's pointer: busy while work holds the window, or what hovering asks for.
#include "app/window/windowpointer.h"

#include <QWidget>

namespace glyphcaster {

void WindowPointer::Set(PointerState state) {
    // While any hold is counted, every request is turned into Busy, and state_ records what is
    // shown.
    if (busyHolds_ > 0) state = PointerState::Busy;
    state_ = state;
    switch (state) {
        case PointerState::Default:
            window_->unsetCursor();
            break;
        case PointerState::Arrow:
            window_->setCursor(Qt::ArrowCursor);
            break;
        case PointerState::Busy:
            window_->setCursor(Qt::WaitCursor);
            break;
        case PointerState::Custom:
            // Custom with no cursor given falls back to the pointing hand.
            window_->setCursor(custom_.value_or(QCursor(Qt::PointingHandCursor)));
            break;
    }
}

void WindowPointer::HoldBusy() {
    ++busyHolds_;
    Set(PointerState::Busy);
}

void WindowPointer::ReleaseBusy() {
    // A release without a hold does nothing, so the count never goes below zero.
    if (busyHolds_ == 0) return;
    // The last release shows Default, not the state asked for during the hold.
    if (--busyHolds_ == 0) Set(PointerState::Default);
}

}  // namespace glyphcaster
