#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/failure.h"
#include "common/settingsstore.h"

namespace glyphcaster {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString IniPath() const { return dir_.filePath(QStringLiteral("Corvane.ini")); }
    QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, DefaultStoreIsCorvaneIniInTheUsersConfigurationFolder) {
    SettingsStore store;
    EXPECT_EQ(store.filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvane.ini"));
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheirDefaultsAsText) {
    SettingsStore store(IniPath());
    EXPECT_EQ(store.StoredValue(SettingKey::Option), std::nullopt);
    EXPECT_EQ(store.GetSetting(SettingKey::Combo), QStringLiteral("   ...:+H#W@"));
    EXPECT_EQ(store.GetSetting(SettingKey::Option), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::Option4), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::Option5), QStringLiteral("0"));
    EXPECT_EQ(store.GetSetting(SettingKey::Extension), QStringLiteral("*"));
    EXPECT_EQ(store.GetSetting(SettingKey::LastFolder), QString());
    EXPECT_EQ(store.GetSetting(SettingKey::Snapshot, false), QStringLiteral("False"));
    EXPECT_EQ(store.GetSetting(SettingKey::OutputFolder, QStringLiteral("/home/u/Desktop/")),
              QStringLiteral("/home/u/Desktop/"));
}

TEST_F(SettingsStoreTest, AnEmptyValueIsStoredNotAbsent) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::OutputFolder, QString());
    SettingsStore reopened(IniPath());
    EXPECT_EQ(reopened.StoredValue(SettingKey::OutputFolder), std::optional<QString>(QString()));
    EXPECT_EQ(reopened.GetSetting(SettingKey::OutputFolder, QStringLiteral("/desk/")), QString());
}

TEST_F(SettingsStoreTest, KeysLiveUnderTheGlyphcasterSectionWithTheirExactNames) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::OutputFolder, QStringLiteral("/out/"));
    QSettings raw(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Glyphcaster/Output Folder")).toString(), QStringLiteral("/out/"));
}

TEST_F(SettingsStoreTest, TextsRoundTripThroughAFreshStore) {
    QString everyCode;
    for (int code = 1; code <= 255; ++code) everyCode += QChar(code);
    const QString texts[] = {everyCode,
                             QStringLiteral("   ...:+H#W@"),
                             QStringLiteral("a,b;c=d"),
                             QStringLiteral("@ByteArray(x)"),
                             QStringLiteral("\"quoted\" \\ back"),
                             QStringLiteral(" trailing "),
                             QString::fromUtf8("░▒▓█")};
    for (const QString& text : texts) {
        SettingsStore(IniPath()).SaveSetting(SettingKey::Combo, text);
        EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Combo), text) << text.toStdString();
    }
}

TEST(TextToTruth, FollowsTheTruthRule) {
    const std::pair<const char*, bool> truths[] = {
        {"True", true},  {"true", true},  {"TRUE", true},  {"False", false}, {"fAlSe", false},
        {"1", true},     {"-1", true},    {"0", false},    {"0.0", false},   {"2.5", true},
        {" 1", true},
    };
    for (const auto& [text, expected] : truths)
        EXPECT_EQ(TextToTruth(QString::fromLatin1(text)), expected) << text;
    for (const char* text : {"yes", "", "Tru", "True ", "1x"})
        EXPECT_THROW(TextToTruth(QString::fromLatin1(text)), Failure) << text;
}

TEST(TextToTruth, TruthTextIsTrueOrFalse) {
    EXPECT_EQ(TruthText(true), QStringLiteral("True"));
    EXPECT_EQ(TruthText(false), QStringLiteral("False"));
}

}  // namespace
}  // namespace glyphcaster
