#pragma once

#include <QString>

#include "common/dialogs.h"

namespace glyphcaster {

// Asks for one folder, with the initial folder preselected when it exists. The result has no
// trailing separator, except for the root folder; empty when the user cancels.
QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& initialFolder);

}  // namespace glyphcaster
