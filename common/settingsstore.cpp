#include "common/settingsstore.h"

#include <QSettings>
#include <QStringList>

#include "common/failure.h"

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

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QLatin1String(kApplication))) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::filePath() const {
    return settings_->fileName();
}

std::optional<QString> SettingsStore::StoredValue(SettingKey key) const {
    const QVariant value = settings_->value(GroupedKey(key));
    if (!value.isValid()) return std::nullopt;
    // A hand-edited value with commas reads back as a list; it was one text when written.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

QString SettingsStore::GetSetting(SettingKey key, const SettingDefault& whenAbsent) const {
    return StoredValue(key).value_or(DefaultText(whenAbsent));
}

void SettingsStore::SaveSetting(SettingKey key, const QString& value) {
    settings_->setValue(GroupedKey(key), value);
    settings_->sync();
}

}  // namespace glyphcaster
