/*
 * Tests the resize helper's argument list, the wait's caption and bar arithmetic, and RunAndWait.
 * RunAndWait starts a helper process, reports captions and bar values by signal while it runs, and
 * ends with a finished signal carrying the result code and an Outcome. The fixture writes shell
 * scripts into a temporary directory to act as helpers and runs each with the timings its test
 * chooses. The last test checks that a helper past its time limit is stopped together with a
 * process it left running in the background.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "convert/resizerunner.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using namespace std::chrono_literals;

// What the wait showed on the batch bar, and how it ended.
struct WaitRecord {
    // Every caption and bar value emitted, in the order the signals arrived.
    QStringList captions;
    QList<double> values;
    // The code finished reported, zero until it arrives.
    qint32 result = 0;
    Outcome<void> reduced;
};

// A reduction of None yields no arguments at all, not merely no percentages.
TEST(ResizeArguments, HalfQuarterAndNone) {
    EXPECT_EQ(ResizeArguments(Reduction::Half, "/t/temp.jpg"),
              QStringList({"-resize", "50%", "50%", "/t/temp.jpg"}));
    EXPECT_EQ(ResizeArguments(Reduction::Quarter, "/t/temp.jpg"),
              QStringList({"-resize", "25%", "25%", "/t/temp.jpg"}));
    EXPECT_TRUE(ResizeArguments(Reduction::None, "/t/temp.jpg").isEmpty());
}

// The trailing number is the poll count passed in; an empty prefix drops the leading text and its
// comma.
TEST(ResizeWaitArithmetic, CaptionCountsThePollsPastTheQuietOnes) {
    EXPECT_EQ(WaitCaption("Processing: photo.jpg", 0),
              QStringLiteral("Processing: photo.jpg, Please wait.. 0"));
    EXPECT_EQ(WaitCaption("Processing: photo.jpg", 12),
              QStringLiteral("Processing: photo.jpg, Please wait.. 12"));
    EXPECT_EQ(WaitCaption("", 3), QStringLiteral("Please wait.. 3"));
}

// count 4, start 50: step = 10 / 4 = 2.5, rounded to even 2; limit = 25 + 50 - 2 = 73.
TEST(ResizeWaitArithmetic, BarStepsEvery150PollsUpToItsLimit) {
    // Poll 0 already shows the start value; polls between steps give nullopt, so the bar is not
    // touched.
    EXPECT_EQ(WaitBarValue(0, 150, 4, 50), std::optional<double>(50));
    EXPECT_EQ(WaitBarValue(149, 150, 4, 50), std::nullopt);
    EXPECT_EQ(WaitBarValue(150, 150, 4, 50), std::optional<double>(52));
    EXPECT_EQ(WaitBarValue(300, 150, 4, 50), std::optional<double>(54));
    EXPECT_EQ(WaitBarValue(150 * 11, 150, 4, 50), std::optional<double>(72));
    // Twelve steps of 2 would reach 74, so the value stops at the limit 73 and stays there.
    EXPECT_EQ(WaitBarValue(150 * 12, 150, 4, 50), std::optional<double>(73));
    EXPECT_EQ(WaitBarValue(150 * 40, 150, 4, 50), std::optional<double>(73));
    // count 20 and more: the step rounds to 0 and the bar stays where it was.
    EXPECT_EQ(WaitBarValue(150 * 3, 150, 20, 35), std::optional<double>(35));
    // count 3: step 3.33 rounds to 3; limit 33.33 + 0 - 3 rounds to 30.
    EXPECT_EQ(WaitBarValue(150 * 20, 150, 3, 0), std::optional<double>(30));
}

class RunAndWaitTest : public ::testing::Test {
protected:
    // The helper gets the Half arguments for a temp.jpg in the fixture's folder; count and start
    // feed WaitBarValue, so the defaults 4 and 50 give bar steps of 2.
    WaitRecord Run(const QString& helper, const ResizeTimings& timings, int count = 4,
                   int start = 50) {
        WaitRecord record;
        RunAndWait wait({helper,
                         {"-resize", "50%", "50%", dir_.filePath("temp.jpg")},
                         "Processing: photo.jpg",
                         start,
                         count},
                        timings);
        QObject::connect(&wait, &RunAndWait::captionChanged,
                         [&record](const QString& caption) { record.captions << caption; });
        QObject::connect(&wait, &RunAndWait::barValueChanged,
                         [&record](double value) { record.values << value; });
        int endings = 0;
        QObject::connect(&wait, &RunAndWait::finished,
                         [&](qint32 result, const Outcome<void>& reduced) {
                             ++endings;
                             record.result = result;
                             record.reduced = reduced;
                         });
        wait.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return endings > 0; }, 20'000));
        // The extra short wait lets a second finished signal arrive before the count of endings is
        // checked.
        QTest::qWait(10);
        EXPECT_EQ(endings, 1);
        return record;
    }
    // Writes body as a runnable script at the named path and returns that path.
    QString Script(const char* name, const QByteArray& body) {
        const QString path = dir_.filePath(QLatin1String(name));
        testing::WriteScript(path, body);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(RunAndWaitTest, AQuickHelperLeavesTheBarAlone) {
    const WaitRecord wait = Run(Script("ok.sh", "exit 0"), {});
    EXPECT_EQ(wait.result, 0);
    EXPECT_TRUE(wait.reduced.ok());
    // A helper that ends at once leaves only the plain caption and never moves the bar.
    EXPECT_EQ(wait.captions, QStringList({"Processing: photo.jpg"}));
    EXPECT_TRUE(wait.values.isEmpty());
}

TEST_F(RunAndWaitTest, ASlowHelperCountsInTheCaptionAndMovesTheBar) {
    const WaitRecord wait = Run(Script("slow.sh", "sleep 1"), {5ms, 10, 15, 60s});
    EXPECT_TRUE(wait.reduced.ok());
    ASSERT_GE(wait.captions.size(), 32);
    for (int shown = 0; shown < 30; ++shown)
        EXPECT_EQ(wait.captions.at(shown),
                  QStringLiteral("Processing: photo.jpg, Please wait.. %1").arg(shown));
    EXPECT_EQ(wait.captions.last(), QStringLiteral("Processing: photo.jpg"));
    ASSERT_GE(wait.values.size(), 2);
    // 50 and 52 are the first two bar values WaitBarValue gives for count 4 and start 50.
    EXPECT_EQ(wait.values.mid(0, 2), QList<double>({50, 52}));
}

TEST_F(RunAndWaitTest, FailuresAreReportedWithTheirCodes) {
    const WaitRecord missing = Run(dir_.filePath("no-such-helper"), {});
    // A helper that cannot be started reports the start error plus kStartFailureOffset rather than
    // an exit code.
    EXPECT_EQ(missing.result, kErrorFileNotFound + kStartFailureOffset);
    EXPECT_FALSE(missing.reduced.ok());
    EXPECT_TRUE(missing.captions.isEmpty()) << "a helper that never started leaves the bar alone";

    const WaitRecord failing =
        Run(Script("fail.sh", "echo 'cannot read the picture' >&2; exit 3"), {});
    EXPECT_EQ(failing.result, 3);
    // The failure text is the helper's standard error, without the newline echo adds.
    EXPECT_EQ(failing.reduced.failure(), QStringLiteral("cannot read the picture"));

    // Killed by a signal, the helper has no exit code worth checking; only the failure is.
    const WaitRecord crashing = Run(Script("crash.sh", "kill -SEGV $$"), {});
    EXPECT_FALSE(crashing.reduced.ok());
}

// The state letter follows the last ')' and a space, since the command name may itself hold
// parentheses; a zombie 'Z' counts as gone.
bool ProcessAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    return close > 0 && fields.size() > close + 2 && fields.at(close + 2) != 'Z';
}

TEST_F(RunAndWaitTest, AHelperPastTheTimeLimitIsStoppedWithEverythingItStarted) {
    const QString pidFile = dir_.filePath("grandchild.pid");
    // The script starts a background sleep, writes its pid to pidFile, then spins forever, so only
    // a stop that reaches the whole group ends the sleep.
    const QString helper =
        Script("hang.sh", "sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\nwhile :; do :; done");
    const WaitRecord wait = Run(helper, {10ms, 1000, 1000, 500ms});
    EXPECT_TRUE(wait.reduced.failure().contains(QStringLiteral("longer than")))
        << wait.reduced.failure().toStdString();
    const qint64 grandchild = testing::ReadFileBytes(pidFile).trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    // Polls for up to about one second, giving the stopped grandchild time to exit.
    for (int i = 0; i < 100 && ProcessAlive(grandchild); ++i) QTest::qWait(10);
    EXPECT_FALSE(ProcessAlive(grandchild));
}

}  // namespace
}  // namespace glyphcaster
