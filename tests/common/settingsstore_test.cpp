// Tests of the settings store against QSettings, and of its lock, cache and failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "common/failure.h"
#include "common/settingsstore.h"
#include "support/testfiles.h"
#include "support/unprivileged.h"

namespace glyphcaster {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString IniPath() const { return dir_.filePath(QStringLiteral("Corvane.ini")); }
    QTemporaryDir dir_;
};

// Changes are written on the store's own thread: this waits (turning the event loop, where the
// writer's answers are taken) until what was changed so far is written.
void WaitUntilWritten(const SettingsStore& store) {
    ASSERT_TRUE(QTest::qWaitFor([&store] { return !store.HasUnwrittenChanges(); }, 10'000));
}

TEST_F(SettingsStoreTest, DefaultStoreIsCorvaneIniInTheUsersConfigurationFolder) {
    SettingsStore store;
    EXPECT_EQ(store.filePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvane.ini"));
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheirDefaultsAsText) {
    SettingsStore store(IniPath());
    EXPECT_EQ(store.StoredValue(SettingKey::ImageSize), std::nullopt);
    EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral("   ...:+H#W@"));
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::SaveToFolder), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::SaveBesideSource), QStringLiteral("0"));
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
        SettingsStore(IniPath()).SaveSetting(SettingKey::Ramp, text);
        EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Ramp), text)
            << text.toStdString();
    }
}

// Two windows of the program, or another program, share the file: each change rewrites its own
// line of the file as it is now, so no change made elsewhere is lost.
TEST_F(SettingsStoreTest, StoresSharingTheFileKeepEachOthersChanges) {
    testing::WriteFileBytes(IniPath(), "; by hand\n[Other Program]\nkeep=me\n");
    SettingsStore first(IniPath());
    SettingsStore second(IniPath());
    first.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    WaitUntilWritten(first);
    second.SaveSetting(SettingKey::Ramp, QStringLiteral(" #"));
    WaitUntilWritten(second);
    first.SaveSetting(SettingKey::Extension, QStringLiteral("png"));
    WaitUntilWritten(first);
    EXPECT_EQ(second.GetSetting(SettingKey::ImageSize), QStringLiteral("2")) << "read as it is now";
    EXPECT_EQ(testing::ReadFileBytes(IniPath()),
              QByteArray("; by hand\n[Other Program]\nkeep=me\n\n"
                         "[Glyphcaster]\nOption=2\nCombo=\" #\"\nExtension=png\n"));
}

// Another program's change is seen however it was made: each of the file's facts the store
// keeps (its inode, its size, its modification time) may be the only one that changed. The file
// is read again for each, here with the other two held as they were.
TEST_F(SettingsStoreTest, AChangeMadeElsewhereIsSeenWhicheverFactOfTheFileChanged) {
    const QByteArray path = QFile::encodeName(IniPath());
    auto setModified = [&](const char* file, long seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file, times, 0), 0);
    };
    auto rewriteInPlace = [&](const QByteArray& text) {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));  // the same inode
        file.write(text);
    };
    const struct {
        const char* fact;
        std::function<void()> change;
        const char* seen;
    } rows[] = {
        {"the modification time alone (a value of equal length written in place)",
         [&] {
             rewriteInPlace("[Glyphcaster]\nOption=3\n");
             setModified(path, 2'000'000);
         },
         "3"},
        {"the size alone (written in place, its time put back)",
         [&] {
             rewriteInPlace("[Glyphcaster]\nOption=33\n");
             setModified(path, 1'000'000);
         },
         "33"},
        {"the inode alone (replaced by a file of the same size and time)",
         [&] {
             const QString other = dir_.filePath("other.ini");
             testing::WriteFileBytes(other, "[Glyphcaster]\nOption=4\n");
             setModified(QFile::encodeName(other), 1'000'000);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), path.constData()), 0);
         },
         "4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fact);
        QFile::remove(IniPath());
        testing::WriteFileBytes(IniPath(), "[Glyphcaster]\nOption=2\n");
        setModified(path, 1'000'000);
        SettingsStore store(IniPath());
        ASSERT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
        row.change();
        EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QLatin1String(row.seen));
    }
}

// Keys read under one look come from one state of the file, checked once (a run's choices are
// read at every step of every picture): another program's change made during the look is seen by
// the next read after it, and looks inside a look are one.
TEST_F(SettingsStoreTest, KeysReadUnderOneLookComeFromOneStateOfTheFile) {
    testing::WriteFileBytes(IniPath(), "[Glyphcaster]\nOption=2\nCombo=ab\n");
    SettingsStore store(IniPath());
    const auto changeElsewhere = [this](const QByteArray& text) {
        const QString other = dir_.filePath("other.ini");
        testing::WriteFileBytes(other, text);  // a new inode: always seen as a change
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(IniPath())), 0);
    };
    {
        const SettingsStore::OneLook look(store);
        EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
        changeElsewhere("[Glyphcaster]\nOption=3\nCombo=cd\n");
        EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral("ab"));
        {
            const SettingsStore::OneLook inner(store);
            EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
        }
        EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral("ab"));
    }
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("3"));
    {
        const SettingsStore::OneLook look(store);  // a new look checks the file again
        changeElsewhere("[Glyphcaster]\nOption=4\nCombo=ef\n");
        EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral("ef"));
    }
}

TEST_F(SettingsStoreTest, WritersInSeveralProcessesLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    const SettingKey keys[kWriters] = {SettingKey::Ramp, SettingKey::Extension,
                                       SettingKey::LastFolder, SettingKey::LastFolderDot};
    QList<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            {  // a change that found the lock taken is written when the store closes
                SettingsStore store(IniPath());
                for (int round = 1; round <= kRounds; ++round)
                    store.SaveSetting(keys[w],
                                      QStringLiteral("writer %1 round %2").arg(w).arg(round));
            }
            ::_exit(0);
        }
        children << child;
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore store(IniPath());
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(store.GetSetting(keys[w]),
                  QStringLiteral("writer %1 round %2").arg(w).arg(kRounds));
}

// A lock left by a program that was killed while writing does not stop later changes.
TEST_F(SettingsStoreTest, ALockLeftByAKilledWriterIsTakenOver) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(IniPath() + QStringLiteral(".lock"));
        ::_exit(lock.lock() ? 0 : 1);  // ends without unlocking
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(IniPath() + QStringLiteral(".lock")));
    SettingsStore(IniPath()).SaveSetting(SettingKey::ImageSize, QStringLiteral("3"));
    EXPECT_EQ(SettingsStore(IniPath()).StoredValue(SettingKey::ImageSize),
              std::optional<QString>("3"));
}

// Reading and writing need nothing but the settings file's own folder.
TEST_F(SettingsStoreTest, AnUnusableTemporaryFolderChangesNothing) {
    testing::WriteFileBytes(IniPath(), "[Other]\nx=1\n[Glyphcaster]\nOption=3\nCombo=ab\n");
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir_.filePath(QStringLiteral("no-such-folder"))));
    SettingsStore store(IniPath());
    const QString option = store.GetSetting(SettingKey::ImageSize);
    store.SaveSetting(SettingKey::Extension, QStringLiteral("jpg"));
    WaitUntilWritten(store);
    qputenv("TMPDIR", temp);
    EXPECT_EQ(option, QStringLiteral("3"));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()),
              QByteArray("[Other]\nx=1\n[Glyphcaster]\nOption=3\nCombo=ab\nExtension=jpg\n"));
}

// Dotfile managers keep the settings file as a link into a folder of their own.
TEST_F(SettingsStoreTest, ALinkedFileStaysALinkAndItsTargetChanges) {
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("Corvane.ini"));
    testing::WriteFileBytes(target, "[Glyphcaster]\nOption=1\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("../") + QFileInfo(dotfiles.path()).fileName() +
                                QStringLiteral("/Corvane.ini"),
                            dir_.filePath(QStringLiteral("Corvane.ini"))) ||
                QFile::link(target, IniPath()));
    SettingsStore(IniPath()).SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo(IniPath()).isSymLink());
    EXPECT_EQ(testing::ReadFileBytes(target), QByteArray("[Glyphcaster]\nOption=2\n"));
    EXPECT_EQ(testing::EntriesOf(dotfiles.path()), QStringList({"Corvane.ini"}));
}

// Dotfile managers make the link before its first sync: the target is made through the link.
TEST_F(SettingsStoreTest, ALinkMadeBeforeItsTargetGetsItsTargetMade) {
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("Corvane.ini"));
    ASSERT_TRUE(QFile::link(target, IniPath()));
    SettingsStore store(IniPath());
    EXPECT_EQ(store.loadFailure(), QString());
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    WaitUntilWritten(store);
    EXPECT_TRUE(QFileInfo(IniPath()).isSymLink());
    EXPECT_EQ(testing::ReadFileBytes(target), QByteArray("[Glyphcaster]\nOption=2\n"));
}

// Start-up stores choices that are stored already; their lines stay as the user wrote them.
TEST_F(SettingsStoreTest, AValueStoredAlreadyKeepsItsLine) {
    const QByteArray written = "[Glyphcaster]\nOutput Folder = /tmp\nOption = 2 ; by hand\n";
    testing::WriteFileBytes(IniPath(), written);
    SettingsStore store(IniPath());
    store.SaveSetting(SettingKey::OutputFolder, QStringLiteral("/tmp"));
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    WaitUntilWritten(store);
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), written);
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("3"));
    WaitUntilWritten(store);
    EXPECT_EQ(testing::ReadFileBytes(IniPath()),
              QByteArray("[Glyphcaster]\nOutput Folder = /tmp\nOption=3 ; by hand\n"));
}

// Storing what the file holds already (each start stores some of what it read) takes no lock and
// writes nothing: here the lock cannot be taken, and nothing waits for it; a real change does.
TEST_F(SettingsStoreTest, StoringWhatTheFileHoldsTakesNoLock) {
    testing::WriteFileBytes(IniPath(), "[Glyphcaster]\nOption=2\n");
    const QString lock = IniPath() + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkdir(lock));
    SettingsStore store(IniPath());
    store.SetRetryInterval(10);
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    EXPECT_FALSE(store.HasUnwrittenChanges());
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("3"));
    EXPECT_TRUE(store.HasUnwrittenChanges());
    ASSERT_TRUE(QDir().rmdir(lock));
    WaitUntilWritten(store);
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), QByteArray("[Glyphcaster]\nOption=3\n"));
}

// A lock the store cannot take (here a folder in its place; in life a lock held from another
// host, or owned by another user) never holds a change up: the change is seen at once, kept,
// reported once, and written with the newest value of each key when the lock comes free.
TEST_F(SettingsStoreTest, AChangeNeverWaitsForABusyLockAndIsWrittenWhenItIsFree) {
    testing::WriteFileBytes(IniPath(), "[Glyphcaster]\nOption=1\n");
    const QString lock = IniPath() + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkdir(lock));
    SettingsStore store(IniPath());
    store.SetRetryInterval(10);
    QStringList reports;
    store.SetLastingFailureReport([&reports](const QString& report) { reports << report; }, 0);
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    store.SaveSetting(SettingKey::Ramp, QStringLiteral("ab"));
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("3"));
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("3"));
    ASSERT_TRUE(QTest::qWaitFor([&store] { return store.HasWaitingChanges(); }, 10'000));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), QByteArray("[Glyphcaster]\nOption=1\n"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().contains(IniPath())) << reports.first().toStdString();
    ASSERT_TRUE(QDir().rmdir(lock));
    ASSERT_TRUE(QTest::qWaitFor([&store] { return !store.HasWaitingChanges(); }, 10'000));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), QByteArray("[Glyphcaster]\nOption=3\nCombo=ab\n"));
    EXPECT_EQ(reports.size(), 1);
}

// The bytes this thread has read and written so far, as the system counts them.
quint64 ThisThreadsInputAndOutput() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    quint64 bytes = 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:") || line.startsWith("wchar:"))
            bytes += line.mid(6).trimmed().toULongLong();
    return bytes;
}

// A change reads and writes the file on a thread of the store's own, never on the store's (the
// window's): a shared file of many megabytes would hold each keystroke for seconds. Reading the
// changed choice back, and any choice after the write, reads nothing either. A file of 2 MB
// shows it: a single reading or writing of it on the store's thread moves more than half of it.
TEST_F(SettingsStoreTest, AChangeNeverReadsOrWritesTheFileOnTheStoresThread) {
    QByteArray shared = "[Other Program]\n";
    while (shared.size() < 2 * 1024 * 1024)
        shared += "key" + QByteArray::number(shared.size()) + "=" + QByteArray(60, 'v') + "\n";
    shared += "[Glyphcaster]\nCombo=abc\n";
    testing::WriteFileBytes(IniPath(), shared);
    SettingsStore store(IniPath());
    const quint64 before = ThisThreadsInputAndOutput();
    for (const char* ramp : {" .", " .:", " .:+", " .:+H"}) {
        store.SaveSetting(SettingKey::Ramp, QLatin1String(ramp));
        EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QLatin1String(ramp));
    }
    // The writes of a shared file take their time under the sanitizers on a busy machine: waited
    // for as long as the test may run.
    ASSERT_TRUE(QTest::qWaitFor([&store] { return !store.HasUnwrittenChanges(); }, 100'000));
    EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral(" .:+H"));
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("1"));
    const quint64 moved = ThisThreadsInputAndOutput() - before;
    EXPECT_LT(moved, quint64(shared.size() / 2))
        << moved << " bytes read or written on the store's thread";
    EXPECT_TRUE(testing::ReadFileBytes(IniPath()).endsWith("[Glyphcaster]\nCombo=\" .:+H\"\n"));
}

TEST(TextToTruth, FollowsTheTruthRule) {
    const std::pair<const char*, bool> truths[] = {
        {"True", true},   {"true", true}, {"TRUE", true}, {"False", false},
        {"fAlSe", false}, {"1", true},    {"-1", true},   {"0", false},
        {"0.0", false},   {"2.5", true},  {" 1", true},
    };
    for (const auto& [text, expected] : truths)
        EXPECT_EQ(TextToTruth(QString::fromLatin1(text)), expected) << text;
    for (const char* text :
         {"yes", "", "Tru", "True ", "1x", "nan", "NaN", "inf", "-inf", "infinity"})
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
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::Ramp), QStringLiteral("   ...:+H#W@"));
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    WaitUntilWritten(store);
    EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
}

TEST_F(DamagedSettingsTest, AReadOnlyFileIsNeverWrittenButTheChangeHoldsUntilTheEnd) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::ImageSize, QStringLiteral("3"));
    QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadGroup);
    const QByteArray before = testing::ReadFileBytes(IniPath());
    SettingsStore store(IniPath());
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("3"));
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("1"));
    // The store's thread has tried the file and given up (its lock taken and let go again).
    WaitUntilWritten(store);
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("1"));
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), before);
    EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::ImageSize), QStringLiteral("3"));
    EXPECT_EQ(testing::EntriesOf(dir_.path()), QStringList({"Corvane.ini"}));
}

// A settings file that cannot be read is reported and never replaced: replacing it would lose
// everything it holds, this program's choices and other programs' sections alike.
TEST_F(DamagedSettingsTest, AnUnreadableFileIsReportedAndLeftUntouched) {
    // Readable by nobody but its owner, in a folder where anybody may create files.
    const QByteArray held = "[Other]\nsecret=1\n[Glyphcaster]\nOption=3\n";
    testing::WriteFileBytes(IniPath(), held);
    QFile::setPermissions(IniPath(), QFile::WriteOwner);
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
    const QString path = IniPath();
    const QStringList seen = testing::RunUnprivileged([path] {
        SettingsStore store(path);
        store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
        return QStringList{store.loadFailure(), store.GetSetting(SettingKey::ImageSize)};
    });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].contains(IniPath())) << seen[0].toStdString();
    EXPECT_EQ(seen[1], QStringLiteral("2")) << "the change holds for this run";
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), held);

    const QString folder = dir_.filePath(QStringLiteral("folder.ini"));
    QDir().mkpath(folder);
    SettingsStore store(folder);
    EXPECT_FALSE(store.loadFailure().isEmpty());
    store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
    EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A pipe or a device in the settings file's place (or at the end of its link) is never opened in
// a way that waits, never written and never replaced: reported once, the choices live in memory.
TEST_F(DamagedSettingsTest, OnlyARegularFileIsReadOrWritten) {
    const QString pipe = dir_.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, IniPath()));
    for (const QString& path : {pipe, IniPath()}) {
        SettingsStore store(path);
        EXPECT_TRUE(store.loadFailure().contains(QLatin1String("it is not a regular file")))
            << store.loadFailure().toStdString();
        store.SaveSetting(SettingKey::ImageSize, QStringLiteral("2"));
        EXPECT_EQ(store.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(IniPath()).isSymLink());
}

TEST_F(DamagedSettingsTest, AWriteThatFailsOnAFullDiskKeepsTheGoodFile) {
    SettingsStore(IniPath()).SaveSetting(SettingKey::Extension, QStringLiteral("jpg"));
    const QByteArray good = testing::ReadFileBytes(IniPath());
    ASSERT_EQ(testing::ExitStatusOnAFullDisk(4096,
                                             [this] {
                                                 SettingsStore(IniPath()).SaveSetting(
                                                     SettingKey::Ramp, QString(100'000, u'@'));
                                                 return 0;
                                             }),
              0);
    EXPECT_EQ(testing::ReadFileBytes(IniPath()), good);
    EXPECT_EQ(SettingsStore(IniPath()).GetSetting(SettingKey::Extension), QStringLiteral("jpg"));
}

}  // namespace
}  // namespace glyphcaster
