// "Add All File(s) In Folder": an extension and a folder asked for, then the tree scanned.
#include "filelist/addfolder.h"

#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/reportingsteps.h"
#include "filelist/folderpicker.h"

namespace glyphcaster {

namespace {
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kPickerTitle = QStringLiteral("Please select folder:");

// Labels of the add-folder command's statements, as its reports name them.
enum Label {
    kReadExtension = 100,
    kAskExtension = 102,
    kStoreExtension = 104,
    kReadLastFolder = 108,
    kPickFolder = 110,
    kStoreLastFolder = 114,
    kScan = 118,
};
// The label under which the drop reports a path it cannot examine.
constexpr int kExamineDropped = 100;
}  // namespace

// "*." is tried before ".", so "*.jpg" loses both characters. A bare "*." or "." is returned
// unchanged, because the answer must be longer than the prefix.
QString ExtensionOfAnswer(const QString& answer) {
    for (const QLatin1String prefix : {QLatin1String("*."), QLatin1String(".")})
        if (answer.startsWith(prefix) && answer.size() > prefix.size())
            return answer.sliced(prefix.size());
    return answer;
}

void AddFolderTree(Dialogs& dialogs, SettingsStore& settings, ListFiller& filler,
                   QString& lastFolder, const std::function<void(bool)>& setBusy) {
    ReportingSteps steps(dialogs, ReportLocation::AddFolder);
    QString extension;
    QString remembered;
    // The extension saved last time is offered as the default answer.
    steps.Run(kReadExtension, [&] { remembered = settings.GetSetting(SettingKey::Extension); });
    steps.Run(kAskExtension, [&] {
        extension = ExtensionOfAnswer(dialogs.AskText(QString(), kExtensionPrompt, remembered));
    });
    // An empty answer saves nothing, and the next line ends the command before any folder is asked
    // for.
    if (!extension.isEmpty())
        steps.Run(kStoreExtension, [&] { settings.SaveSetting(SettingKey::Extension, extension); });
    if (extension.isEmpty()) return;
    // The shared lastFolder is refreshed from the setting even when the picker is then cancelled.
    steps.Run(kReadLastFolder, [&] { lastFolder = settings.GetSetting(SettingKey::LastFolder); });
    QString folder;
    steps.Run(kPickFolder, [&] { folder = BrowseForFolder(dialogs, kPickerTitle, lastFolder); });
    if (folder.isEmpty()) return;
    steps.Run(kStoreLastFolder, [&] {
        lastFolder = folder;
        settings.SaveSetting(SettingKey::LastFolder, folder);
    });
    // The busy state is set before the scan starts. The callback holds its own copy of setBusy, so
    // it does not rely on this function's argument when it is called.
    setBusy(true);
    steps.Run(kScan, [&] {
        filler.ScanFolder(folder, QStringLiteral("*.") + extension, [setBusy] { setBusy(false); });
    });
}

// An empty drop is refused, and a single non-local URL refuses the whole drop.
bool AcceptsDrop(const QList<QUrl>& urls) {
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QStringList LocalPathsOf(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) paths << LocalPathOf(url);
    return paths;
}

void AddDroppedPaths(Dialogs& dialogs, ListFiller& filler, const QStringList& dropped) {
    for (const QString& path : dropped) {
        switch (FolderExists(path)) {
            case FolderState::Unreadable:
                // The report is handed to filler.Then instead of being shown at once. path is
                // copied into the lambda, so the lambda does not depend on the loop variable.
                filler.Then([&dialogs, path] {
                    ReportingSteps(dialogs, ReportLocation::AddFolder)
                        .Report(kExamineDropped,
                                QStringLiteral(
                                    "Cannot examine the dropped \"%1\": it is no longer there.")
                                    .arg(path));
                });
                break;
            case FolderState::Folder:
                // A dropped folder is scanned with "*.*", which the scan treats as matching every
                // name.
                filler.ScanFolder(path, QStringLiteral("*.*"));
                break;
            case FolderState::NotAFolder:
                // Anything that is not a folder is appended as dropped, whatever its extension.
                filler.AppendPath(path);
                break;
        }
    }
}

}  // namespace glyphcaster
