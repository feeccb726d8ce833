// "Add Image File(s)": the open-file dialog and the chosen files appended to the list.
#include "filelist/addfiles.h"

#include "common/failure.h"
#include "common/paths.h"
#include "common/reportingsteps.h"

namespace glyphcaster {

namespace {
const QString kTitle = QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
// Each entry is a description and its patterns, each ended by '|', so AddFilesFilter can join
// entries by plain concatenation.
const QString kDesignFilter =
    QStringLiteral("All Pictures (*.bmp;*.gif;*.jpg;*.ico;*.wmf)|*.bmp;*.gif;*.jpg;*.ico;*.wmf|");
const QString kTooMany = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// The folder as the dialog names it: no trailing separator, except for the root.
QString DialogFolderOf(const QString& path) {
    QString folder = FolderOf(path);
    // Drops the last character only when there are at least two: a folder such as "/pics/" becomes
    // "/pics", while a one-character root such as "/" is kept.
    if (folder.size() > 1) folder.chop(1);
    return folder;
}

// Labels of the command's statements, as its reports name them.
enum Label { kShowDialog = 102, kAppend = 110 };
}  // namespace

QString AddFilesFilter(const QStringList& readableExtensions) {
    QStringList patterns;
    for (const QString& extension : readableExtensions)
        patterns << QStringLiteral("*.") + extension;
    const QString readable = patterns.join(u';');
    // With {"png", "jpg"} the middle entry reads "Pictures the program reads
    // (*.png;*.jpg)|*.png;*.jpg|".
    return kDesignFilter + QStringLiteral("Pictures the program reads (%1)|%1|").arg(readable) +
           QStringLiteral("All Files (*)|*|");
}

QString DialogResultText(const QStringList& chosen) {
    if (chosen.size() == 1) return chosen.first();
    // Only the first path's folder leads the text. An empty list gives an empty folder and no
    // names, since value(0) yields an empty string.
    QString text = DialogFolderOf(chosen.value(0));
    for (const QString& path : chosen) text += QChar(u'\0') + FileNameOf(path);
    return text;
}

void AddFilesFromDialog(Dialogs& dialogs, FileListModel& list,
                        const QStringList& readableExtensions) {
    ReportingSteps steps(dialogs, ReportLocation::AddFiles);
    QStringList chosen;
    steps.Run(kShowDialog, [&] {
        chosen = dialogs.ChooseFiles({kTitle, AddFilesFilter(readableExtensions)});
    });
    if (chosen.isEmpty()) return;
    // The selection is measured as the text the dialog's buffer would hold, so a selection that is
    // too long is refused whole and nothing is appended.
    if (DialogResultText(chosen).size() > kFileDialogCapacity) {
        dialogs.ShowMessage({QString(), kTooMany, MessageIcon::None, MessageButtons::Ok});
        return;
    }
    steps.Run(kAppend, [&] {
        if (chosen.size() == 1) {
            list.Append(chosen.first());
            return;
        }
        QStringList paths;
        for (const QString& path : chosen)
            paths << CollapseSeparators(DialogFolderOf(path) + kSeparator + FileNameOf(path));
        list.AppendMany(paths);
    });
}

}  // namespace glyphcaster
