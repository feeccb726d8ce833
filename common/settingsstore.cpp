#include "common/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "common/failure.h"
#include "common/fileops.h"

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
};

const KeyEntry& EntryOf(SettingKey key) {
    for (const KeyEntry& entry : kKeys)
        if (entry.key == key) return entry;
    Q_UNREACHABLE();
}

QString GroupedKey(SettingKey key) {
    return QLatin1String(kSection) + u'/' + QLatin1String(EntryOf(key).name);
}
}  // namespace

QString DefaultText(const SettingDefault& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return QString::number(*number);
    return TruthText(std::get<bool>(value));
}

QString KeyName(SettingKey key) {
    return QLatin1String(EntryOf(key).name);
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
using IniMap = QMap<QString, QVariant>;

// The toolkit's INI reader and writer, used on private scratch files only: the toolkit writes
// the real file without noticing a short write on a full disk, so the real file is written by
// the program's own safe writer instead.
IniMap ParseIni(const QByteArray& bytes) {
    QTemporaryFile scratch;
    if (!scratch.open() || scratch.write(bytes) != bytes.size() || !scratch.flush()) return {};
    IniMap map;
    const QSettings ini(scratch.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys()) map.insert(key, ini.value(key));
    return map;
}

std::optional<QByteArray> SerializeIni(const IniMap& map) {
    QTemporaryFile scratch;
    if (!scratch.open()) return std::nullopt;
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it) ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError) return std::nullopt;
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = written.readAll();
    if (ParseIni(bytes) != map) return std::nullopt;  // cut short somewhere: not to be stored
    return bytes;
}

QString DefaultIniPath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kApplication))
        .fileName();
}
}  // namespace

SettingsStore::SettingsStore() : SettingsStore(DefaultIniPath()) {}

SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) values_ = ParseIni(file.readAll());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::filePath() const {
    return path_;
}

std::optional<QString> SettingsStore::StoredValue(SettingKey key) const {
    const QVariant value = values_.value(GroupedKey(key));
    if (!value.isValid()) return std::nullopt;
    // A hand-edited value with commas reads back as a list; it was one text when written.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

QString SettingsStore::GetSetting(SettingKey key, const SettingDefault& whenAbsent) const {
    return StoredValue(key).value_or(DefaultText(whenAbsent));
}

// Each change reaches the file at once. The file is replaced whole, and only by a complete,
// verified text, so a full disk or a crash leaves the earlier file as it was. A file the user
// marked read-only is left alone.
void SettingsStore::SaveSetting(SettingKey key, const QString& value) {
    if (IsMarkedReadOnly(path_)) return;
    values_.insert(GroupedKey(key), value);
    const std::optional<QByteArray> text = SerializeIni(values_);
    if (!text) return;
    try {
        QDir().mkpath(QFileInfo(path_).path());
        ReplaceFileContents(*text, path_, Durability::Unsynced);
    } catch (const Failure&) {
        // No handling of its own: the choice stays in effect until the program ends.
    }
}

}  // namespace glyphcaster
