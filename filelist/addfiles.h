#pragma once

#include <QString>
#include <QStringList>

#include "common/dialogs.h"
#include "filelist/filelistmodel.h"

namespace glyphcaster {

// The open-file dialog's result buffer holds this many characters.
inline constexpr int kFileDialogCapacity = 30000;

// The chosen files as the dialog hands them over: one file as its full path; several as the
// folder followed by each name, separated by NUL characters.
QString DialogResultText(const QStringList& chosen);

// The dialog's filter: the design's entry first (and chosen), then every picture extension the
// program reads, then all files.
QString AddFilesFilter(const QStringList& readableExtensions);

// "Add Image File(s)": picks files in the open-file dialog and appends them in the dialog's
// order. Too large a selection shows the too-many-files message and adds nothing.
// readableExtensions ("png", "jpg", ...) are the picture types the program reads.
void AddFilesFromDialog(Dialogs& dialogs, FileListModel& list,
                        const QStringList& readableExtensions);

}  // namespace glyphcaster
