#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <variant>

namespace glyphcaster {

// Every stored choice of the program. The table in settingsstore.cpp gives each key's text and
// its value when absent.
enum class SettingKey {
    Combo,
    Option,
    Option4,
    Option5,
    OutputFolder,
    LastFolder,
    LastFolderDot,
    Extension,
    Snapshot,
};

// A value used when a key is absent, turned into text as stored values are: 1 gives "1",
// false gives "False", a text stays as it is.
using SettingDefault = std::variant<QString, int, bool>;
QString DefaultText(const SettingDefault& value);

QString KeyName(SettingKey key);
SettingDefault DefaultWhenAbsent(SettingKey key);

// The truth value of a stored text: "True" or "False" in any letter case, or a number (zero is
// false). Any other text throws Failure("Type mismatch").
bool TextToTruth(const QString& text);
QString TruthText(bool value);

// The per-user store of the program's choices: the INI file "Corvane.ini" in the user's
// configuration folder, group "Glyphcaster". Values are texts; an absent key differs from an
// empty value. Every write reaches the file at once.
class SettingsStore {
public:
    SettingsStore();
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const;

    std::optional<QString> StoredValue(SettingKey key) const;
    QString GetSetting(SettingKey key, const SettingDefault& whenAbsent) const;
    QString GetSetting(SettingKey key) const { return GetSetting(key, DefaultWhenAbsent(key)); }
    void SaveSetting(SettingKey key, const QString& value);

private:
    QString path_;
    QMap<QString, QVariant> values_;  // every key of the file, by "section/key"
};

}  // namespace glyphcaster
