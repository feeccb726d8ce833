#include "common/platform/safewriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::EntriesOf;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Every behaviour below holds for both ways of making the new file: unnamed until complete, and
// named for the whole write (what FAT sticks and NFS get).
class SafeWriterTest : public ::testing::TestWithParam<TempFile> {
protected:
    QString At(const QString& name) const { return dir_.filePath(name); }
    static std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

    void WriteThrough(const QString& target, const std::string& bytes) const {
        SafeWriter out(Native(target), GetParam());
        out.Write(bytes.data(), bytes.size());
        out.Commit(Durability::Synced);
    }

    QTemporaryDir dir_;
};

// Files a user keeps beside a result, under the names other programs use for their temporary
// files, are theirs: a write leaves them exactly as they were.
TEST_P(SafeWriterTest, NeverTouchesAUsersFilesBesideTheTarget) {
    const QStringList users = {".out.txt.part", ".out.txt.1234.part", "out.txt~", ".out.txt.swp"};
    for (const QString& name : users) WriteFileBytes(At(name), "notes of " + name.toUtf8());
    WriteThrough(At("out.txt"), "result");
    EXPECT_EQ(ReadFileBytes(At("out.txt")), QByteArray("result"));
    for (const QString& name : users)
        EXPECT_EQ(ReadFileBytes(At(name)), "notes of " + name.toUtf8()) << name.toStdString();
    EXPECT_EQ(EntriesOf(dir_.path()).size(), users.size() + 1);
}

// Several processes writing the same result at once, as overlapping lists given to parallel runs
// do: every write succeeds, nothing is left beside the result, and it holds one writer's whole
// content.
TEST_P(SafeWriterTest, ConcurrentWritersOfOneTargetAllSucceed) {
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 300;
    const QString target = At("photo.txt");
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string content(1000 + writer, char('a' + writer));
            int failures = 0;
            for (int write = 0; write < kWritesEach; ++write) {
                try {
                    WriteThrough(target, content);
                } catch (const WriteError&) {
                    ++failures;
                }
            }
            ::_exit(failures > 100 ? 100 : failures);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes in one writer";
    }
    const QByteArray result = ReadFileBytes(target);
    const int writer = result.size() - 1000;
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << result.size() << " bytes";
    EXPECT_EQ(result, QByteArray(result.size(), char('a' + writer)));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"photo.txt"}));
}

// A full disk, simulated by a file-size limit in a child with the limit's signal ignored, so
// writes past it fail with EFBIG as a full disk fails with ENOSPC: the failure names the target,
// the earlier result stays and the write's own file is gone.
TEST_P(SafeWriterTest, AFailedWriteRemovesItsOwnFileAndKeepsTheEarlierResult) {
    const QString target = At("out.txt");
    WriteFileBytes(target, "earlier result");
    const int status = testing::ExitStatusOnAFullDisk(64 * 1024, [&] {
        try {
            WriteThrough(target, std::string(1 << 20, '#'));
            return 0;
        } catch (const WriteError& error) {
            return error.target() == Native(target) && error.error() == EFBIG ? 3 : 4;
        }
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(ReadFileBytes(target), QByteArray("earlier result"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"out.txt"}));
}

// A writer abandoned before its commit (an exception on the way) takes its file with it.
TEST_P(SafeWriterTest, AnAbandonedWriteLeavesNothing) {
    {
        SafeWriter out(Native(At("out.txt")), GetParam());
        out.Write("half", 4);
    }
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList());
}

// A file written and synced before its name is known (a result written ahead of its turn) is put
// in place under the name given later in its folder, and nowhere else; a name in another
// folder is refused and the file is still the writer's, to place or to drop.
TEST_P(SafeWriterTest, AFileWrittenAheadIsPlacedUnderItsLaterNameInItsFolder) {
    QDir(dir_.path()).mkdir("other");
    SafeWriter out(Native(At("photo.txt")), GetParam());
    out.Write("result", 6);
    out.Sync();
    try {
        out.Retarget(Native(At("other/photo.txt")));
        ADD_FAILURE() << "a name in another folder was taken";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.error(), EXDEV);
    }
    out.Retarget(Native(At("photo (2).txt")));
    out.Commit(Durability::Synced);
    EXPECT_EQ(ReadFileBytes(At("photo (2).txt")), QByteArray("result"));
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"other", "photo (2).txt"}));
    EXPECT_EQ(EntriesOf(At("other")), QStringList());
}

// A link at the target's name may point anywhere, so it is never written through nor judged by
// what it points to: the result replaces the link itself, and whatever it pointed to (a file
// the user cannot write, a folder, a file of someone else's, nothing) stays exactly as it was.
TEST_P(SafeWriterTest, ALinkAtTheTargetIsReplacedAndWhatItPointsToLeftAlone) {
    QTemporaryDir elsewhere;
    const QString readOnly = elsewhere.filePath("read-only.txt");
    const QString folder = elsewhere.filePath("folder");
    const QString writable = elsewhere.filePath("writable.txt");
    WriteFileBytes(readOnly, "kept");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir("folder"));
    WriteFileBytes(writable, "kept");
    const QString targets[] = {readOnly, folder, writable, elsewhere.filePath("nothing")};
    for (const QString& pointedTo : targets) {
        const std::string label = pointedTo.toStdString();
        const QString link = At("out.txt");
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(pointedTo).constData(),
                            QFile::encodeName(link).constData()),
                  0);
        WriteThrough(link, "result");
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << label;
        EXPECT_EQ(ReadFileBytes(link), QByteArray("result")) << label;
        EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"out.txt"})) << label;
    }
    EXPECT_EQ(ReadFileBytes(readOnly), QByteArray("kept"));
    EXPECT_EQ(ReadFileBytes(writable), QByteArray("kept"));
    EXPECT_EQ(EntriesOf(folder), QStringList());
    EXPECT_EQ(EntriesOf(elsewhere.path()),
              QStringList({"folder", "read-only.txt", "writable.txt"}));
}

// The longest names a folder takes still get a temporary name beside them, wherever the
// temporary name's cut falls: between plain bytes, between characters or inside one.
TEST_P(SafeWriterTest, TheLongestNamesStillWrite) {
    const struct {
        QString name;
        int bytes;
    } rows[] = {
        {QString(251, u'a') + ".txt", 255},
        {QString(125, QChar(0x00e9)) + ".txt", 254},
        {"a" + QString(125, QChar(0x00e9)) + ".txt", 255},
        {QString(83, QChar(0x20ac)) + "ab.txt", 255},
    };
    for (const auto& row : rows) {
        const std::string label = row.name.toStdString();
        ASSERT_EQ(QFile::encodeName(row.name).size(), row.bytes) << label;
        WriteThrough(At(row.name), "result");
        EXPECT_EQ(ReadFileBytes(At(row.name)), QByteArray("result")) << label;
        EXPECT_EQ(EntriesOf(dir_.path()), QStringList({row.name})) << label;
        QFile::remove(At(row.name));
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SafeWriterTest,
                         ::testing::Values(TempFile::UnnamedWherePossible, TempFile::Named),
                         [](const auto& info) {
                             return info.param == TempFile::Named ? "Named" : "Unnamed";
                         });

}  // namespace
}  // namespace glyphcaster
