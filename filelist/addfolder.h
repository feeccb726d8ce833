#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "filelist/listfiller.h"

namespace glyphcaster {

// "Add All File(s) In Folder": asks for an extension and a folder, then scans the folder's
// tree for matching files. lastFolder is the program-wide last-folder text, which the
// output-folder button shares (each fills it from "LastFolder" before opening its picker).
// setBusy holds the busy pointer for the length of the scan.
// An extension as the scan's pattern wants it: "jpg" whether typed as "jpg", ".jpg" or "*.jpg"
// (the pattern adds "*." itself, and "*..jpg" would match nothing).
QString ExtensionOfAnswer(const QString& answer);

void AddFolderTree(Dialogs& dialogs, SettingsStore& settings, ListFiller& filler,
                   QString& lastFolder, const std::function<void(bool)>& setBusy);

// Files and folders dropped on the list, in the dropped order: a folder is scanned for every
// file of its tree, anything else is appended as it is. A path that cannot be examined is
// reported and the next one handled.
void AddDroppedPaths(Dialogs& dialogs, ListFiller& filler, const QStringList& dropped);
// The paths of dropped file: URLs, by their bytes (see LocalPathOf).
QStringList LocalPathsOf(const QList<QUrl>& urls);

// Whether dragged data can be dropped on the list: local files only.
bool AcceptsDrop(const QList<QUrl>& urls);

}  // namespace glyphcaster
