// Tests of the samples command and its record in the settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "samples/samples.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

// The expected bytes sit at the edges of the wrap. Every result lands in 1 to 255 and never 0,
// because 255 is added or taken away once when a sum or difference falls outside that range.
TEST(SampleCipher, WrapsAroundAt255) {
    const QByteArray key("\x01\x7F\xFF\xFF", 4);
    // sums: 254 + 1 = 255 stays; 129 + 127 = 256 gives 1; 255 + 255 = 510 gives 255; 1 + 255 = 256
    // gives 1
    EXPECT_EQ(ScrambleBytes(QByteArray("\xFE\x81\xFF\x01", 4), key),
              QByteArray("\xFF\x01\xFF\x01", 4));
    // differences: 1 - 1 = 0 gives 255; 1 - 255 = -254 gives 1
    EXPECT_EQ(UnscrambleBytes(QByteArray("\x01\x01", 2), QByteArray("\x01\xFF", 2)),
              QByteArray("\xFF\x01", 2));
    // The output is as long as the text, not the key: an eight-byte key over three bytes still
    // gives three bytes.
    EXPECT_EQ(ScrambleBytes("abc", "wenquilo").size(), 3);
}

// Round trip over every byte value except 0, through the byte cipher and then through the text
// cipher.
TEST(SampleCipher, DecipheringGivesBackEveryCodeFrom1To255) {
    QByteArray everyByte;
    for (int code = 1; code <= 255; ++code) everyByte += char(code);
    EXPECT_EQ(UnscrambleBytes(ScrambleBytes(everyByte, "wenquilo"), "wenquilo"), everyByte);
    QString everyCharacter;
    for (int code = 1; code <= 255; ++code) everyCharacter += QChar(code);
    // The text also gets characters outside Latin-1 and the '|' that the sample record puts
    // between paths.
    everyCharacter += QString::fromUtf8("|日本|░");
    // This is the key the stored sample record is read back with in the tests below.
    const QString enciphered = ScrambleText(everyCharacter, kSampleKey);
    // Guards against a cipher that hands back its input, which would still pass the round trip
    // that follows.
    EXPECT_NE(enciphered, everyCharacter);
    EXPECT_EQ(UnscrambleText(enciphered, kSampleKey), everyCharacter);
}

TEST(SampleCipher, TakesTextsOfAnyLength) {
    // A text of 100000 characters must come back unchanged after a round trip.
    const QString longText(100'000, u'x');
    EXPECT_EQ(UnscrambleText(ScrambleText(longText, kSampleKey), kSampleKey), longText);
}

// Each test gets its own temporary folder, holding the settings file and a program folder whose
// Samples subfolder the tests fill.
class SamplesTest : public ::testing::Test {
protected:
    SamplesTest() : settings_(dir_.filePath("Corvane.ini")) {}
    QString Program() const { return dir_.filePath("program"); }
    // The full path a sample has under the program folder, as both the list and the record are
    // expected to hold it.
    QString Sample(const QString& name) const { return Program() + "/Samples/" + name; }
    void MakeSamples(const QStringList& names) {
        QDir().mkpath(Program() + "/Samples");
        for (const QString& name : names) testing::WriteFileBytes(Sample(name), "picture");
    }
    // Queues the answer to the question LoadSamples asks, then runs it with a callback that
    // records the URL instead of opening anything. The default No leaves opened_ empty.
    void PressSamplesButton(MessageAnswer answer = MessageAnswer::No) {
        dialogs_.questionAnswers.enqueue(answer);
        LoadSamples(dialogs_, settings_, list_, Program(),
                    [this](const QUrl& url) { opened_ << url; });
    }

    QTemporaryDir dir_;
    SettingsStore settings_;
    testing::ScriptedDialogs dialogs_;
    FileListModel list_;
    QList<QUrl> opened_;
};

TEST_F(SamplesTest, RecordingStoresTheEncipheredPathsInListingOrder) {
    // Files are made out of order and in mixed case, so the expected a, b, C order shows the
    // record ignores case.
    MakeSamples({"b.png", "a.jpg", "C.bmp"});
    RecordSampleFiles(settings_, Program());
    const QString stored = settings_.GetSetting(SettingKey::Snapshot);
    EXPECT_EQ(UnscrambleText(stored, kSampleKey),
              Sample("a.jpg") + "|" + Sample("b.png") + "|" + Sample("C.bmp"));
    // The stored setting must differ from its deciphered text, so the paths are not kept in the
    // clear.
    EXPECT_NE(stored, UnscrambleText(stored, kSampleKey));
}

// A second press over the same record adds nothing, so the list stays at three, yet the question
// is asked again.
TEST_F(SamplesTest, TheButtonAppendsTheSamplesOnceAndAsksBothTimes) {
    MakeSamples({"b.png", "a.jpg", "C.bmp"});
    RecordSampleFiles(settings_, Program());
    PressSamplesButton();
    EXPECT_EQ(list_.texts(), QStringList({Sample("a.jpg"), Sample("b.png"), Sample("C.bmp")}));
    PressSamplesButton();
    EXPECT_EQ(list_.Count(), 3);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    for (const MessageRequest& question : dialogs_.messages) {
        EXPECT_EQ(question.text,
                  QStringLiteral(
                      "Would you like this software to open the folder where these sample "
                      "files are stored (so that you can view them before working with them)?"));
        EXPECT_EQ(question.buttons, MessageButtons::YesNo);
        EXPECT_EQ(question.icon, MessageIcon::None);
        EXPECT_EQ(question.title, QString());
    }
    // Both questions got the default No, so no folder was opened.
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(SamplesTest, ADeletedSampleIsPassedOver) {
    MakeSamples({"a.jpg", "b.png"});
    RecordSampleFiles(settings_, Program());
    // Removed after recording, so the record still names it.
    QFile::remove(Sample("a.jpg"));
    PressSamplesButton();
    EXPECT_EQ(list_.texts(), QStringList({Sample("b.png")}));
}

// The program moved (installed elsewhere, run from another build folder): none of the recorded
// samples exists, so the samples folder beside the program as it is now is recorded instead.
TEST_F(SamplesTest, SamplesRecordedWhereTheProgramUsedToBeAreRecordedAgain) {
    // A record whose paths do not exist here, as if the program had been installed elsewhere.
    settings_.SaveSetting(
        SettingKey::Snapshot,
        ScrambleText(QStringLiteral("/old/place/Samples/a.jpg|/old/place/Samples/b.png"),
                     kSampleKey));
    MakeSamples({"b.png", "a.jpg"});
    PressSamplesButton();
    EXPECT_EQ(list_.texts(), QStringList({Sample("a.jpg"), Sample("b.png")}));
    EXPECT_EQ(UnscrambleText(settings_.GetSetting(SettingKey::Snapshot), kSampleKey),
              Sample("a.jpg") + "|" + Sample("b.png"));

    // One recorded sample still there: the record stands, the missing one is passed over.
    QFile::remove(Sample("a.jpg"));
    // Cleared so that the second press shows only what it adds now.
    list_.Clear();
    PressSamplesButton();
    EXPECT_EQ(list_.texts(), QStringList({Sample("b.png")}));
    EXPECT_EQ(UnscrambleText(settings_.GetSetting(SettingKey::Snapshot), kSampleKey),
              Sample("a.jpg") + "|" + Sample("b.png"));
}

TEST_F(SamplesTest, WithoutASamplesFolderNothingIsAddedButTheQuestionStillOpensTheFolder) {
    // Without a Samples folder, recording stores an empty setting.
    RecordSampleFiles(settings_, Program());
    EXPECT_EQ(settings_.GetSetting(SettingKey::Snapshot), QString());
    PressSamplesButton(MessageAnswer::Yes);
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    // The folder URL carries a trailing separator, and it is given even though the folder does not
    // exist.
    EXPECT_EQ(opened_, QList<QUrl>({QUrl::fromLocalFile(Program() + "/Samples/")}));
}

}  // namespace
}  // namespace glyphcaster
