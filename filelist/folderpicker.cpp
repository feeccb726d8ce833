#include "filelist/folderpicker.h"

#include "common/paths.h"

namespace glyphcaster {

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& initialFolder) {
    QString chosen = dialogs.ChooseFolder(title, initialFolder);
    while (chosen.size() > 1 && chosen.endsWith(kSeparator)) chosen.chop(1);
    return chosen;
}

}  // namespace glyphcaster
