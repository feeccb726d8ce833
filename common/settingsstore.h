#pragma once

#include <QHash>
#include <QString>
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
    // The preview window's own keys, read by nothing else.
    PreviewGeometry,
    PreviewView,
    PreviewColour,
};

// A value used when a key is absent, turned into text as stored values are: 1 gives "1",
// false gives "False", a text stays as it is.
using SettingDefault = std::variant<QString, int, bool>;
QString DefaultText(const SettingDefault& value);

SettingDefault DefaultWhenAbsent(SettingKey key);

// The truth value of a stored text: "True" or "False" in any letter case, or a number (zero is
// false). Any other text throws Failure("Type mismatch").
bool TextToTruth(const QString& text);
QString TruthText(bool value);

// The per-user store of the program's choices: the INI file "Corvane.ini" in the user's
// configuration folder, section "Glyphcaster". Values are texts; an absent key differs from an
// empty value.
//
// The file is shared: other windows of the program and other programs (with sections of their
// own) may change it at any time. So every read looks at the file as it is now, and every change
// rewrites only its own line, under a lock file beside the settings file, through the program's
// safe writer. A change the file cannot take (read-only, locked for too long, a full disk) stays
// in effect for this store until the program ends.
class SettingsStore {
public:
    SettingsStore();
    explicit SettingsStore(const QString& iniPath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const { return path_; }
    // Why the file could not be read when the store opened; empty when it could, or when there
    // was no file yet. A file that cannot be read is never written: that would lose what it holds.
    const QString& loadFailure() const { return loadFailure_; }

    std::optional<QString> StoredValue(SettingKey key) const;
    QString GetSetting(SettingKey key, const SettingDefault& whenAbsent) const;
    QString GetSetting(SettingKey key) const { return GetSetting(key, DefaultWhenAbsent(key)); }
    void SaveSetting(SettingKey key, const QString& value);

private:
    bool WriteToFile(SettingKey key, const QString& value);

    QString path_;
    QString loadFailure_;
    QHash<SettingKey, QString> unsaved_;  // changes the file could not take
};

}  // namespace glyphcaster
