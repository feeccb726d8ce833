#pragma once

class QWidget;

namespace glyphcaster {

// Tab into a group of option buttons lands on the chosen one, as on every desktop, whichever of
// them comes first in the tab order: a reader then announces the choice that holds, and Space
// does not change it by surprise. Applies to every option button inside window.
void LandTabOnChosenOptions(QWidget* window);

}  // namespace glyphcaster
