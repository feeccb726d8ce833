// The sample pictures beside the program and their record in the settings.
#include "samples/samples.h"

#include "common/fileops.h"
#include "common/paths.h"
#include "common/reportingsteps.h"
#include "filelist/folderscan.h"

namespace glyphcaster {

namespace {
// Records the pictures in the samples folder as one enciphered setting and appends them to the
// list when asked. RecordSampleFiles lists the folder, joins the paths with "|" and scrambles the
// result with kSampleKey. LoadSamples runs the loading as one reporting step: it first records the
// samples again if none of the recorded paths still exists, then unscrambles the setting, appends
// each path that exists and is not listed yet, and finally offers to open the folder.
const QString kOpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");
constexpr QChar kPathSeparator = u'|';
// The samples command's one reporting statement.
enum Label { kLoadSamples = 100 };

template <typename Combine>
QByteArray WithKey(const QByteArray& bytes, const QByteArray& key, Combine combine) {
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int a = static_cast<quint8>(bytes.at(i));
        const int b = key.isEmpty() ? 0 : static_cast<quint8>(key.at(i % key.size()));
        result[i] = static_cast<char>(combine(a, b));
    }
    return result;
}

void LoadSampleFiles(Dialogs& dialogs, SettingsStore& settings, FileListModel& list,
                     const QString& programFolder, const FolderOpener& openFolder) {
    RecordSampleFilesAgainIfMoved(settings, programFolder);
    const QString stored = settings.GetSetting(SettingKey::Snapshot, false);
    const QString paths = UnscrambleText(stored, kSampleKey);
    // The stored text is split on "|"; a path that no longer exists, or is already in the list, is
    // passed over.
    for (const QString& path : paths.split(kPathSeparator))
        if (FileExists(path) && !IsListed(list, path)) list.Append(path);
    // The question is asked however many paths were appended, none included.
    const MessageAnswer answer = dialogs.ShowMessage(
        {QString(), kOpenFolderQuestion, MessageIcon::None, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes)
        openFolder(QUrl::fromLocalFile(SamplesFolder(programFolder) + kSeparator));
}
}  // namespace

QByteArray ScrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    // Example: byte 200 with key byte 100 gives 300, which is more than 255, so the result is 45.
    return WithKey(bytes, key, [](int a, int b) { return a + b > 255 ? a + b - 255 : a + b; });
}

QByteArray UnscrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    // This undoes the sum: 45 - 100 = -55 is below 1, so 255 is added back, giving 200.
    return WithKey(bytes, key, [](int a, int b) { return a - b < 1 ? a - b + 255 : a - b; });
}

QString ScrambleText(const QString& text, const QString& key) {
    // Each enciphered byte becomes one Latin-1 character, and UnscrambleText turns those
    // characters back into the same bytes.
    return QString::fromLatin1(ScrambleBytes(text.toUtf8(), key.toUtf8()));
}

QString UnscrambleText(const QString& text, const QString& key) {
    return QString::fromUtf8(UnscrambleBytes(text.toLatin1(), key.toUtf8()));
}

QString SamplesFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/Samples");
}

void RecordSampleFiles(SettingsStore& settings, const QString& programFolder) {
    const QString folder = SamplesFolder(programFolder);
    QStringList paths;
    for (const QString& name : GetFolderFiles(folder, QStringLiteral("*.*")))
        paths << folder + kSeparator + name;
    settings.SaveSetting(SettingKey::Snapshot,
                         ScrambleText(paths.join(kPathSeparator), kSampleKey));
}

void RecordSampleFilesAgainIfMoved(SettingsStore& settings, const QString& programFolder) {
    const std::optional<QString> stored = settings.StoredValue(SettingKey::Snapshot);
    // A missing or empty setting leaves the record as it is.
    if (!stored || stored->isEmpty()) return;
    const QStringList recorded = UnscrambleText(*stored, kSampleKey).split(kPathSeparator);
    // Recording again happens only when every recorded path is gone; if even one still exists, the
    // record is kept.
    if (std::none_of(recorded.begin(), recorded.end(), FileExists))
        RecordSampleFiles(settings, programFolder);
}

bool IsListed(const FileListModel& list, const QString& text) {
    return list.Contains(text);
}

void LoadSamples(Dialogs& dialogs, SettingsStore& settings, FileListModel& list,
                 const QString& programFolder, const FolderOpener& openFolder) {
    ReportingSteps(dialogs, ReportLocation::Samples).Run(kLoadSamples, [&] {
        LoadSampleFiles(dialogs, settings, list, programFolder, openFolder);
    });
}

}  // namespace glyphcaster
