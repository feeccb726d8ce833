// Asks for a folder, starting from the one used last.
#include "filelist/folderpicker.h"

#include "common/paths.h"

namespace glyphcaster {

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& initialFolder) {
    return WithoutTrailingSeparators(dialogs.ChooseFolder(title, initialFolder));
}

}  // namespace glyphcaster
