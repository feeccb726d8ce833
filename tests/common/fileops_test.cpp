// Tests of the file operations: checks, copies, and the safe writer under failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/platform/files.h"
#include "common/platform/safewriter.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::EntriesOf;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class FileOpsTest : public ::testing::Test {
protected:
    QString At(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(FileOpsTest, FolderExistsTellsFolderFileAndMissingApart) {
    WriteFileBytes(At("file.txt"), "x");
    QDir(dir_.path()).mkdir("folder");
    EXPECT_EQ(FolderExists(At("folder")), FolderState::Folder);
    EXPECT_EQ(FolderExists(At("file.txt")), FolderState::NotAFolder);
    EXPECT_EQ(FolderExists(At("missing")), FolderState::Unreadable);
}

TEST_F(FileOpsTest, ExistenceTestsOnFilesFoldersAndLinks) {
    WriteFileBytes(At("file.txt"), "x");
    QDir(dir_.path()).mkdir("folder");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(At("dangling")).constData()), 0);
    EXPECT_TRUE(FileExists(At("file.txt")));
    EXPECT_TRUE(FileExists(At("folder")));
    EXPECT_FALSE(FileExists(At("missing")));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(IsExistingFile(At("file.txt")));
    EXPECT_FALSE(IsExistingFile(At("folder")));
    EXPECT_FALSE(IsExistingFile(At("missing")));
    EXPECT_FALSE(IsExistingFile(At("dangling")));
}

TEST_F(FileOpsTest, AttributesMapLinksHiddenNamesReadOnlyAndRegularFiles) {
    QDir(dir_.path()).mkdir("folder");
    QDir(dir_.path()).mkdir(".Trash-1000");
    WriteFileBytes(At("plain"), "x");
    WriteFileBytes(At(".hidden"), "x");
    WriteFileBytes(At(".locked"), "x");
    QFile::setPermissions(At(".locked"), QFile::ReadOwner);
    ASSERT_EQ(::symlink("folder", QFile::encodeName(At("link")).constData()), 0);
    ASSERT_EQ(::symlink("plain", QFile::encodeName(At(".filelink")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("pipe")).constData(), 0644), 0);
    const struct {
        const char* name;
        std::optional<quint32> total;
    } cases[] = {
        {"folder", kAttrDirectory},
        {"folder/", kAttrDirectory},
        {"plain", kAttrArchive},
        {".hidden", kAttrHidden | kAttrArchive},  // 34: a scan skips it
        {".locked", kAttrHidden | kAttrArchive | kAttrReadOnly},
        {"link", kAttrDirectory | kAttrReparsePoint},
        {".filelink", kAttrHidden | kAttrArchive | kAttrReparsePoint},
        {"pipe", 0},
        {".Trash-1000", kAttrDirectory | kAttrHidden | kAttrSystem},  // 22: never entered
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FileAttributesOf(At(c.name)), c.total) << c.name;
}

// Mount points of virtual file systems read as hidden + system folders (22), so a scan of "/"
// never walks into them; a link to one carries the link's mark too (1046).
TEST_F(FileOpsTest, VirtualFileSystemsAreHiddenSystemFolders) {
    constexpr quint32 kHiddenSystemFolder = kAttrDirectory | kAttrHidden | kAttrSystem;
    for (const char* folder : {"/proc", "/sys", "/dev", "/proc/"})
        EXPECT_EQ(FileAttributesOf(QString::fromLatin1(folder)),
                  std::optional<quint32>(kHiddenSystemFolder))
            << folder;
    ASSERT_EQ(::symlink("/proc", QFile::encodeName(At("to-proc")).constData()), 0);
    EXPECT_EQ(FileAttributesOf(At("to-proc")),
              std::optional<quint32>(kHiddenSystemFolder | kAttrReparsePoint));
    EXPECT_EQ(FileAttributesOf(QStringLiteral("/usr")), std::optional<quint32>(kAttrDirectory));
    // The desktop's trash under the user's data folder too: a scan of the home folder would
    // otherwise list deleted pictures.
    // (The tests' HOME and XDG_DATA_HOME are folders of their own, apart.)
    for (const QString& trash :
         {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash",
          QDir::homePath() + "/.local/share/Trash"}) {
        ASSERT_TRUE(QDir().mkpath(trash + "/files"));
        EXPECT_EQ(FileAttributesOf(trash), std::optional<quint32>(kHiddenSystemFolder))
            << trash.toStdString();
        EXPECT_EQ(FileAttributesOf(trash + "/files"), std::optional<quint32>(kAttrDirectory));
        QDir(trash).removeRecursively();
    }
}

TEST_F(FileOpsTest, OnlyRegularFilesAreExistingFilesAndCopied) {
    WriteFileBytes(At("plain"), "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("pipe")).constData(), 0644), 0);
    EXPECT_TRUE(IsExistingFile(At("plain")));
    EXPECT_FALSE(IsExistingFile(At("pipe")));
    EXPECT_FALSE(IsExistingFile(QStringLiteral("/dev/zero")));
    // Neither copy waits for a writer of the pipe nor reads the endless device.
    const Outcome<void> pipe = CopyRegularFile(At("pipe"), At("copy"));
    EXPECT_EQ(pipe.failure(), QStringLiteral("it is not a regular file"));
    EXPECT_EQ(CopyRegularFile(QStringLiteral("/dev/zero"), At("copy")).failure(),
              QStringLiteral("it is not a regular file"));
    EXPECT_EQ(CopyRegularFile(At("missing"), At("copy")).failure(),
              QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QFile::exists(At("copy")));
    EXPECT_TRUE(CopyRegularFile(At("plain"), At("copy")).ok());
    EXPECT_EQ(ReadFileBytes(At("copy")), QByteArray("x"));
}

TEST_F(FileOpsTest, CopyFileCheckedCopiesAndOverwrites) {
    WriteFileBytes(At("source.jpg"), "new picture");
    WriteFileBytes(At("copy.jpg"), "old picture, longer than the new one");
    CopyFileChecked(At("source.jpg"), At("copy.jpg"));
    EXPECT_EQ(ReadFileBytes(At("copy.jpg")), QByteArray("new picture"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"copy.jpg", "source.jpg"}));
}

TEST_F(FileOpsTest, CopyFileCheckedRepairsDoubledSeparators) {
    WriteFileBytes(At("source.jpg"), "picture");
    CopyFileChecked(dir_.path() + "//source.jpg", dir_.path() + "//copy.jpg");
    EXPECT_EQ(ReadFileBytes(At("copy.jpg")), QByteArray("picture"));
}

TEST_F(FileOpsTest, CopyFileCheckedDoesNothingWhenASideDoesNotCheckOut) {
    WriteFileBytes(At("source.jpg"), "picture");
    WriteFileBytes(At("pic*.jpg"), "a name with a wildcard");
    CopyFileChecked(At("missing.jpg"), At("copy1.jpg"));
    CopyFileChecked(At("source.jpg"), At("no-folder/copy2.jpg"));
    CopyFileChecked(At("pic*.jpg"), At("copy3.jpg"));
    CopyFileChecked(At("source.jpg"), "  ");
    CopyFileChecked(" ", At("copy4.jpg"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"pic*.jpg", "source.jpg"}));
}

TEST_F(FileOpsTest, WriteTextFileReplacesContentCompletelyAsUtf8WithoutMark) {
    WriteFileBytes(At("out.txt"), "a much longer earlier content\r\n");
    WriteTextFile(QString::fromUtf8("░▒\r\n@\r\n"), At("out.txt"));
    EXPECT_EQ(ReadFileBytes(At("out.txt")), QByteArray("\xE2\x96\x91\xE2\x96\x92\r\n@\r\n"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"out.txt"}));
}

TEST_F(FileOpsTest, WriteTextFileReplacesALinkInsteadOfWritingThroughIt) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    WriteFileBytes(victim, "not yours");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(At("out.txt")).constData()),
              0);
    WriteTextFile(QStringLiteral("result"), At("out.txt"));
    EXPECT_EQ(ReadFileBytes(victim), QByteArray("not yours"));
    EXPECT_FALSE(QFileInfo(At("out.txt")).isSymLink());
    EXPECT_EQ(ReadFileBytes(At("out.txt")), QByteArray("result"));
}

// Each failing write names the path and the reason, leaves the earlier file as it was and leaves
// no temporary file behind.
class WriteTextFileFailure : public FileOpsTest {
protected:
    void ExpectFailureKeepingEverything(const QString& target, const char* reason) {
        const QStringList before = EntriesOf(dir_.path());
        try {
            WriteTextFile(QStringLiteral("new content"), target);
            ADD_FAILURE() << "no failure for " << target.toStdString();
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.description().contains(target))
                << failure.description().toStdString();
            EXPECT_TRUE(failure.description().contains(QLatin1String(reason)))
                << failure.description().toStdString();
        }
        EXPECT_EQ(EntriesOf(dir_.path()), before);
    }
};

TEST_F(WriteTextFileFailure, MissingFolder) {
    ExpectFailureKeepingEverything(At("missing/out.txt"), "No such file or directory");
}

TEST_F(WriteTextFileFailure, PathIsAFolder) {
    QDir(dir_.path()).mkdir("out.txt");
    ExpectFailureKeepingEverything(At("out.txt"), "Is a directory");
}

TEST_F(WriteTextFileFailure, ReadOnlyFile) {
    WriteFileBytes(At("out.txt"), "earlier result");
    QFile::setPermissions(At("out.txt"), QFile::ReadOwner | QFile::ReadGroup);
    ExpectFailureKeepingEverything(At("out.txt"), "Permission denied");
    EXPECT_EQ(ReadFileBytes(At("out.txt")), QByteArray("earlier result"));
}

TEST_F(WriteTextFileFailure, ReadOnlyFolder) {
    QDir(dir_.path()).mkdir("locked");
    const QString target = At("locked/out.txt");
    WriteFileBytes(target, "earlier result");
    QFile::setPermissions(At("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const QStringList before = EntriesOf(At("locked"));
    EXPECT_THROW(WriteTextFile(QStringLiteral("new"), target), Failure);
    EXPECT_EQ(EntriesOf(At("locked")), before);
    EXPECT_EQ(ReadFileBytes(target), QByteArray("earlier result"));
    QFile::setPermissions(At("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file system mounted read-only says so, whether the target exists or not (a small file system
// of its own; needs the right to mount one).
TEST_F(WriteTextFileFailure, ReadOnlyFileSystem) {
    QDir(dir_.path()).mkdir("mounted");
    if (::geteuid() != 0 ||
        QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", At("mounted")}) != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    WriteFileBytes(At("mounted/out.txt"), "earlier result");
    QProcess::execute("mount", {"-o", "remount,ro", At("mounted")});
    for (const char* name : {"mounted/out.txt", "mounted/new.txt"}) {
        try {
            WriteTextFile(QStringLiteral("new content"), At(name));
            ADD_FAILURE() << "no failure for " << name;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(),
                      QStringLiteral("Cannot write \"%1\": Read-only file system").arg(At(name)));
        }
    }
    const QByteArray kept = ReadFileBytes(At("mounted/out.txt"));
    QProcess::execute("umount", {At("mounted")});
    EXPECT_EQ(kept, QByteArray("earlier result"));
}

// A full device, simulated by a file-size limit in a child process with the limit's signal
// ignored, so writes past the limit fail with EFBIG the way a full disk fails with ENOSPC.
TEST_F(WriteTextFileFailure, FullDeviceDuringALargeWrite) {
    const QString target = At("out.txt");
    WriteFileBytes(target, "earlier result");
    const int status = testing::ExitStatusOnAFullDisk(64 * 1024, [&] {
        try {
            WriteTextFile(QString(2 * 1024 * 1024, u'#'), target);
            return 0;
        } catch (const Failure& failure) {
            return failure.description().contains(target) ? 3 : 4;
        }
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(ReadFileBytes(target), QByteArray("earlier result"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"out.txt"}));
}

TEST_F(FileOpsTest, DeleteFileQuietlyRemovesReadOnlyFilesButNeverFolders) {
    WriteFileBytes(At("locked.txt"), "x");
    QFile::setPermissions(At("locked.txt"), QFile::ReadOwner);
    QDir(dir_.path()).mkdir("folder");
    DeleteFileQuietly(At("locked.txt"));
    DeleteFileQuietly(At("folder"));
    DeleteFileQuietly(At("missing"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"folder"}));
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

// A writer killed at twenty different moments: the result is always the earlier content or the
// whole new one, and the next write succeeds. A kill in the instant between naming the complete
// file and renaming it leaves that file under the writer's mark, and nothing else is left.
TEST(KilledWriter, LeavesTheOldOrTheWholeNewContent) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    const QByteArray earlier("an earlier result");
    const QByteArray fresh(4 << 20, '#');
    testing::WriteFileBytes(target, earlier);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) WriteTextFile(fresh, target);
        }
        ::usleep(useconds_t(500 + round * 1700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray now = testing::ReadFileBytes(target);
        EXPECT_TRUE(now == earlier || now == fresh)
            << "round " << round << ": " << now.size() << " bytes";
    }
    WriteTextFile(earlier, target);
    EXPECT_EQ(testing::ReadFileBytes(target), earlier);
    for (const QString& entry : testing::EntriesOf(dir.path())) {
        if (entry == "out.txt") continue;
        EXPECT_TRUE(entry.startsWith(".out.txt.") && entry.endsWith(kTempMark))
            << entry.toStdString();
    }
}

// A working folder made by a process that then died without removing it (killed, crashed): its
// name, made by the system.
QString LeftByADeadProcess(const std::string& root, const char* prefix) {
    int told[2];
    if (::pipe(told) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const auto folder = platform::WorkingFolder::Make(root, prefix);
        const std::string name = folder ? folder->path() : std::string();
        [[maybe_unused]] const ssize_t wrote = ::write(told[1], name.data(), name.size());
        ::_exit(0);  // its destructor never runs, as in a process that was killed
    }
    ::close(told[1]);
    char name[4096];
    const ssize_t got = ::read(told[0], name, sizeof name);
    ::close(told[0]);
    ::waitpid(child, nullptr, 0);
    return got > 0 ? QFile::decodeName(QByteArray(name, got)).section('/', -1) : QString();
}

// A working folder is its process's alone: made for its owner only, marked as in use while its
// process lives, removed whole when it goes. What processes left when they died is removed by a
// later start, and nothing else: a folder in use, another user's, a link and a file of the same
// name prefix are left alone, and so is every folder the program did not make, whatever its name
// (the user's "work-art", one named as the program names them, a copy of an abandoned one with
// its mark, one whose mark is a link to a true mark); nothing is followed out through a link
// inside.
TEST_F(FileOpsTest, AbandonedWorkingFoldersAndOnlyThoseAreRemoved) {
    const std::string root = QFile::encodeName(dir_.path()).toStdString();
    QTemporaryDir outside;
    WriteFileBytes(outside.filePath("keep.txt"), "not the program's");
    auto fill = [&](const QString& name) {
        QDir(dir_.path()).mkpath(name + "/1/deeper");
        WriteFileBytes(At(name + "/1/temp.png"), "a copy of a picture");
        EXPECT_TRUE(QFile::link(outside.path(), At(name + "/1/out")));
    };
    const QString dead = LeftByADeadProcess(root, "work-");
    ASSERT_FALSE(dead.isEmpty());
    fill(dead);
    // One made by a living process of its own (a child that holds it and waits).
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const auto folder = platform::WorkingFolder::Make(root, "work-");
        const char made = folder ? 1 : 0;
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &made, 1);
        ::pause();
        ::_exit(0);
    }
    char made = 0;
    ASSERT_EQ(::read(ready[0], &made, 1), 1);
    ASSERT_EQ(made, 1);
    ASSERT_TRUE(QFile::link(outside.path(), At("work-link01")));
    WriteFileBytes(At("work-file01"), "a file");
    const QString otherPrefix = LeftByADeadProcess(root, "other-");
    // The user's own folders, with the program's name prefix.
    for (const char* users :
         {"work-art", "work-notes/sub", "work-Photos", "work-copy01/1", "work-linked"}) {
        QDir(dir_.path()).mkpath(users);
        WriteFileBytes(At(users) + "/notes.txt", "the user's");
    }
    EXPECT_TRUE(QFile::copy(At(dead + '/' + platform::kWorkingFolderMark),
                            At(QStringLiteral("work-copy01/") + platform::kWorkingFolderMark)));
    EXPECT_TRUE(QFile::link(At(dead + '/' + platform::kWorkingFolderMark),
                            At(QStringLiteral("work-linked/") + platform::kWorkingFolderMark)));
    QString anotherUsers;
    if (::geteuid() == 0) {
        anotherUsers = LeftByADeadProcess(root, "work-");
        ASSERT_EQ(::chown(QFile::encodeName(At(anotherUsers)).constData(), 65534, 65534), 0);
    }
    // A folder this process uses is in use too.
    const auto own = platform::WorkingFolder::Make(root, "work-");
    ASSERT_TRUE(own);
    struct stat mode {};
    ASSERT_EQ(::stat(own->path().c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0700u);
    const QStringList before = EntriesOf(dir_.path());

    EXPECT_EQ(platform::RemoveAbandonedWorkingFolders(root, "work-"), 1);
    QStringList expected = before;
    expected.removeOne(dead);
    EXPECT_EQ(EntriesOf(dir_.path()), expected);
    EXPECT_EQ(EntriesOf(outside.path()), QStringList({"keep.txt"}));
    EXPECT_EQ(ReadFileBytes(At("work-notes/sub/notes.txt")), "the user's");
    EXPECT_EQ(ReadFileBytes(At("work-copy01/1/notes.txt")), "the user's");
    // Its process gone, the living one's folder is abandoned too.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(platform::RemoveAbandonedWorkingFolders(root, "work-"), 1);
    EXPECT_EQ(EntriesOf(dir_.path()).size(), expected.size() - 1);
    EXPECT_TRUE(expected.contains(otherPrefix));
    if (!anotherUsers.isEmpty()) {
        EXPECT_TRUE(EntriesOf(dir_.path()).contains(anotherUsers));
    }
}

// The clean-up never leaves the abandoned folder's mount: a folder mounted inside it (a bind
// mount of the same file system, here) keeps every file; the rest goes.
TEST_F(FileOpsTest, TheCleanUpNeverEntersAFolderMountedInside) {
    if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
    const std::string root = QFile::encodeName(dir_.path()).toStdString();
    QTemporaryDir mounted;
    QDir(mounted.path()).mkpath("deeper");
    WriteFileBytes(mounted.filePath("keep.txt"), "the user's");
    WriteFileBytes(mounted.filePath("deeper/keep.txt"), "the user's too");
    const QString dead = LeftByADeadProcess(root, "work-");
    ASSERT_FALSE(dead.isEmpty());
    QDir(dir_.path()).mkpath(dead + "/1/sub");
    WriteFileBytes(At(dead + "/1/temp.png"), "a copy of a picture");
    const QByteArray at = QFile::encodeName(At(dead + "/1/sub"));
    if (::mount(QFile::encodeName(mounted.path()).constData(), at.constData(), nullptr, MS_BIND,
                nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    platform::RemoveAbandonedWorkingFolders(root, "work-");
    const bool unmounted = ::umount2(at.constData(), MNT_DETACH) == 0;
    EXPECT_TRUE(unmounted);
    EXPECT_EQ(ReadFileBytes(mounted.filePath("keep.txt")), "the user's");
    EXPECT_EQ(ReadFileBytes(mounted.filePath("deeper/keep.txt")), "the user's too");
    EXPECT_FALSE(QFile::exists(At(dead + "/1/temp.png")));
}

}  // namespace
}  // namespace glyphcaster
