// Files for tests: bytes read and written, folders listed and filled, a disk that fills up.
#include "support/testfiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace glyphcaster::testing {

// Truncate drops any longer earlier content. A short write counts as a failure just as a failed
// open does, and both throw with the path.
void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the marker text instead of throwing, so a test comparing
    // contents fails on a visible value.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

int UnnamedFilesIn(const QString& folder) {
    int held = 0;
    // Files alone would leave out descriptor links that do not lead to an ordinary existing file;
    // System lists those as well.
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(folder + QStringLiteral("/#"))) ++held;
    return held;
}

void MakeFileTree(const QString& root, int folders, int filesPerFolder) {
    // One descriptor on root lets every mkdirat and openat below resolve short names relative to
    // it instead of walking the full path each time.
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    if (rootFd < 0) throw std::runtime_error("cannot open " + root.toStdString());
    auto folderName = [](int folder) { return "folder" + QByteArray::number(folder); };
    // All folders first: making each folder just before filling it is several times slower on
    // ext4, whose allocator then places the folders' files far apart.
    for (int folder = 0; folder < folders; ++folder)
        ::mkdirat(rootFd, folderName(folder).constData(), 0755);
    // Neither mkdirat nor the creates are checked, so existing folders are reused and existing
    // files keep their bytes (O_CREAT without O_TRUNC). Example: folders 2 and filesPerFolder 3
    // give folder0/f0..f2 and folder1/f0..f2.
    for (int folder = 0; folder < folders; ++folder) {
        const int fd = ::openat(rootFd, folderName(folder).constData(), O_RDONLY | O_DIRECTORY);
        for (int file = 0; file < filesPerFolder; ++file)
            ::close(::openat(fd, ("f" + QByteArray::number(file)).constData(), O_CREAT | O_WRONLY,
                             0644));
        ::close(fd);
    }
    ::close(rootFd);
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int ExitStatusOnAFullDisk(long bytes, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    // In the child only: ignoring SIGXFSZ turns a write past the limit into an EFBIG failure
    // instead of a killing signal. _exit hands back work's value without running the exit handlers
    // copied from the parent.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set to bytes, so the child cannot raise its own limit
        // again.
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(work());
    }
    int status = 0;
    // -1 when waiting fails or the child ended by a signal. Otherwise only the low 8 bits of
    // work's return survive, so a return of 256 reads as 0.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void EmptyFolder(const QString& folder) {
    // chmod comes before the walk so that a folder a test left unreadable or unwritable can be
    // listed and emptied.
    const QByteArray root = QFile::encodeName(folder);
    ::chmod(root.constData(), 0700);
    ::nftw(
        root.constData(),
        [](const char* path, const struct stat*, int kind, struct FTW* at) {
            // Level 0 is the folder itself, which is kept. Every callback returns 0, so a failed
            // removal never stops the walk.
            if (at->level == 0) return 0;
            // FTW_DEPTH reports a folder as FTW_DP only after everything inside it, so rmdir meets
            // it empty. Every other kind is unlinked, links included, since FTW_PHYS never follows
            // them.
            if (kind == FTW_DP) {
                ::rmdir(path);
                return 0;
            }
            ::unlink(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

Ran RunToItsEnd(QProcess& process, const QString& program, const QStringList& arguments,
                const QByteArray& input) {
    process.start(program, arguments);
    // A program not started within 5 seconds gives a default Ran: exit code -1 and no output.
    if (!process.waitForStarted(5000)) return {};
    process.write(input);
    // Closing its input lets a program that reads to the end of its input finish instead of
    // waiting for more.
    process.closeWriteChannel();
    // EXPECT rather than ASSERT: a run past the minute is recorded as a failure, yet what was
    // gathered is still returned.
    EXPECT_TRUE(process.waitForFinished(60'000));
    // A crash gives -1 instead of whatever exit code Qt holds for it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace glyphcaster::testing
