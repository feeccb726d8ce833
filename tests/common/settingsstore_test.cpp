#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/failure.h"
#include "common/settingsstore.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString IniPath() const { return dir_.filePath(QStringLiteral("Corvane.ini")); }
    QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, DefaultStoreIsCorvaneIniInTheUsersConfigurationFolder) {
    SettingsStore store;
    EXPECT_EQ(store.filePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvane.ini"));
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
    EXPECT_EQ(raw.value(QStringLiteral("Glyphcaster/Output Folder")).toString(),
              QStringLiteral("/out/"));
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
        EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Combo), text)
            << text.toStdString();
    }
}

TEST(TextToTruth, FollowsTheTruthRule) {
    const std::pair<const char*, bool> truths[] = {
        {"True", true},   {"true", true}, {"TRUE", true}, {"False", false},
        {"fAlSe", false}, {"1", true},    {"-1", true},   {"0", false},
        {"0.0", false},   {"2.5", true},  {" 1", true},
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

namespace glyphcaster {
namespace {

// Damaged, frozen and failing settings files: reading never fails, and a good file is never
// replaced by a damaged one.
class DamagedSettingsTest : public ::testing::Test {
protected:
    QString IniPath() const { return dir_.filePath(QStringLiteral("Corvane.ini")); }
    QTemporaryDir dir_;
};

TEST_F(DamagedSettingsTest, AFileOfRandomBytesReadsAsDefaults) {
    QByteArray noise(4096, '\0');
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    testing::WriteFileBytes(IniPath(), noise);
    SettingsStore store(IniPath());
    EXPECT_EQ(store.GetSetting(SettingKey::Option), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::Combo), QStringLiteral("   ...:+H#W@"));
    store.SaveSetting(SettingKey::Option, QStringLiteral("2"));
    EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Option), QStringLiteral("2"));
}

TEST_F(DamagedSettingsTest, AReadOnlyFileIsReadAndNeverWritten) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::Option, QStringLiteral("3"));
    QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadGroup);
    const QByteArray before = testing::ReadFileBytes(IniPath());
    SettingsStore store(IniPath());
    EXPECT_EQ(store.GetSetting(SettingKey::Option), QStringLiteral("3"));
    store.SaveSetting(SettingKey::Option, QStringLiteral("1"));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), before);
    EXPECT_EQ(testing::EntriesOf(dir_.path()), QStringList({"Corvane.ini"}));
}

TEST_F(DamagedSettingsTest, AWriteThatFailsOnAFullDiskKeepsTheGoodFile) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::Extension, QStringLiteral("jpg"));
    const QByteArray good = testing::ReadFileBytes(IniPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore(IniPath()).SaveSetting(SettingKey::Combo, QString(100'000, u'@'));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), good);
    EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Extension), QStringLiteral("jpg"));
}

}  // namespace
}  // namespace glyphcaster
