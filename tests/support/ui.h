#pragma once

#include "app/form1layout.h"

class QWidget;

namespace glyphcaster::testing {

// The window's controls found by their object names, as a person finds them by their captions:
// tests reach the controls the way any outside observer can.
Form1Controls Ui(QWidget& window);

}  // namespace glyphcaster::testing
