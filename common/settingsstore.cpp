#include "common/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/initext.h"
#include "common/outcome.h"

namespace glyphcaster {

namespace {
constexpr char kApplication[] = "Corvane";
constexpr char kSection[] = "Glyphcaster";

struct KeyEntry {
    SettingKey key;
    const char* name;
    SettingDefault whenAbsent;
};

// "Output Folder" falls back to the desktop folder, which only the window can work out, and
// "Snapshot" reads as "False" for the samples command; those callers pass their own default.
const KeyEntry kKeys[] = {
    {SettingKey::Combo, "Combo", QStringLiteral("   ...:+H#W@")},
    {SettingKey::Option, "Option", 1},
    {SettingKey::Option4, "Option4", 1},
    {SettingKey::Option5, "Option5", 0},
    {SettingKey::OutputFolder, "Output Folder", QString()},
    {SettingKey::LastFolder, "LastFolder", QString()},
    {SettingKey::LastFolderDot, "LastFolderDot", QString()},
    {SettingKey::Extension, "Extension", QStringLiteral("*")},
    {SettingKey::Snapshot, "Snapshot", QString()},
    {SettingKey::PreviewGeometry, "Preview Geometry", QString()},
    {SettingKey::PreviewView, "Preview View", QStringLiteral("Fit")},
    {SettingKey::PreviewColour, "Preview Colour", true},
};

const KeyEntry& EntryOf(SettingKey key) {
    for (const KeyEntry& entry : kKeys)
        if (entry.key == key) return entry;
    Q_UNREACHABLE();
}

}  // namespace

QString DefaultText(const SettingDefault& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return QString::number(*number);
    return TruthText(std::get<bool>(value));
}

SettingDefault DefaultWhenAbsent(SettingKey key) {
    return EntryOf(key).whenAbsent;
}

bool TextToTruth(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    if (!isNumber) throw Failure(QStringLiteral("Type mismatch"));
    return number != 0.0;
}

QString TruthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

namespace {
// How long a change waits for another writer of the file, and after how long a lock whose owner
// still runs counts as abandoned. A lock whose owner is gone is taken over at once.
constexpr int kLockWaitMs = 2000;
constexpr int kStaleLockMs = 10000;

QString DefaultIniPath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kApplication))
        .fileName();
}

// The file's text; empty when there is no file yet. The failure names the file.
Outcome<QByteArray> ReadSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QByteArray();
    auto unreadable = [&path](const QString& reason) {
        return Outcome<QByteArray>::Failed(
            QStringLiteral("Cannot read the settings file \"%1\": %2").arg(path, reason));
    };
    if (QFileInfo(path).isDir()) return unreadable(QStringLiteral("it is a folder."));
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return unreadable(file.errorString());
    return bytes;
}
}  // namespace

SettingsStore::SettingsStore() : SettingsStore(DefaultIniPath()) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : path_(iniPath), loadFailure_(ReadSettingsFile(path_).failure()) {}

std::optional<QString> SettingsStore::StoredValue(SettingKey key) const {
    if (const auto unsaved = unsaved_.constFind(key); unsaved != unsaved_.cend()) return *unsaved;
    if (!loadFailure_.isEmpty()) return std::nullopt;
    const Outcome<QByteArray> text = ReadSettingsFile(path_);
    if (!text) return std::nullopt;  // gone unreadable since the start: reads as if absent
    return IniText(text.value()).Value(QLatin1String(kSection), QLatin1String(EntryOf(key).name));
}

QString SettingsStore::GetSetting(SettingKey key, const SettingDefault& whenAbsent) const {
    return StoredValue(key).value_or(DefaultText(whenAbsent));
}

void SettingsStore::SaveSetting(SettingKey key, const QString& value) {
    if (WriteToFile(key, value)) {
        unsaved_.remove(key);
    } else {
        unsaved_.insert(key, value);
    }
}

// Reads the file as it is now and rewrites the key's line, holding the lock so that no other
// writer's change is lost in between. A link stays a link: its target is the file replaced.
bool SettingsStore::WriteToFile(SettingKey key, const QString& value) {
    if (!loadFailure_.isEmpty()) return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) return false;
    const QString target = ResolvedLinkTarget(path_);
    if (IsMarkedReadOnly(target)) return false;
    const Outcome<QByteArray> current = ReadSettingsFile(target);
    if (!current) return false;
    IniText text(current.value());
    text.SetValue(QLatin1String(kSection), QLatin1String(EntryOf(key).name), value);
    if (text.bytes() == current.value()) return true;  // stored already: the file stays as it is
    return Attempt([&] { ReplaceFileContents(text.bytes(), target, Durability::Unsynced); }).ok();
}

}  // namespace glyphcaster
