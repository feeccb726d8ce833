#pragma once

#include <QStringList>

#include "app/window/form1layout.h"

class QWidget;

namespace glyphcaster::testing {

// The window's controls found by their object names, as a person finds them by their captions:
// tests reach the controls the way any outside observer can.
Form1Controls Ui(QWidget& window);

// Where the keyboard focus is, by control: an option button by its group, the ramp box's editor
// by the box; "(none)" without focus.
QString FocusedControl(const Form1Controls& ui);

// The design's tab order, from the list round to it again.
QStringList DesignTabOrder();

}  // namespace glyphcaster::testing
