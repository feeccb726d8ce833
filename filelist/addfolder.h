#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "filelist/listfiller.h"

namespace glyphcaster {

// The folder last chosen with a folder picker, shared by the add-folder command and the
// output-folder button: each fills it from "LastFolder" before opening its picker.
struct LastFolderText {
    QString value;
};

// "Add All File(s) In Folder": asks for an extension and a folder, then scans the folder's
// tree for matching files. setBusy shows the busy pointer for the length of the scan.
void PushButton3_Click(Dialogs& dialogs, SettingsStore& settings, ListFiller& filler,
                       LastFolderText& lastFolder, const std::function<void(bool)>& setBusy);

// Files and folders dropped on the list, in the dropped order: a folder is scanned for every
// file of its tree, anything else is appended as it is. A path that cannot be examined is
// reported and the next one handled.
void ListView1_OLEDragDrop(Dialogs& dialogs, ListFiller& filler, const QList<QUrl>& dropped);

// Whether dragged data can be dropped on the list: local files only.
bool AcceptsDrop(const QList<QUrl>& urls);

}  // namespace glyphcaster
