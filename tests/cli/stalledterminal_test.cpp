// Ctrl-C while the art goes to a terminal that nothing reads (a pseudo-terminal whose other side
// is never read, as a terminal stopped with Ctrl-S is): the write waits for ever, and the run
// must still end at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/pictures.h"

namespace glyphcaster {
namespace {

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");

// Whether a thread of the process waits in a write to its standard output, as the system tells
// each thread's call in progress; where it does not tell (its calls are not ours to see), whether
// the terminal holds as much unread as it takes, which comes a moment before the write waits.
bool WaitsWritingToStandardOutput(qint64 pid, int master) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QByteArray writing = QByteArray::number(SYS_write) + " 0x1 ";
    bool told = false;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile call(tasks + '/' + thread + QStringLiteral("/syscall"));
        if (!call.open(QIODevice::ReadOnly)) continue;
        const QByteArray now = call.readAll();
        told = told || !now.isEmpty();
        if (now.startsWith(writing)) return true;
    }
    int unread = 0;
    return !told && ::ioctl(master, FIONREAD, &unread) == 0 && unread >= 4095;
}

TEST(StalledTerminal, CtrlCEndsTheRunWhileTheArtWaitsForATerminalNothingReads) {
    QTemporaryDir dir;
    QImage big(1500, 1200, QImage::Format_RGB32);
    big.fill(qRgb(90, 90, 90));
    testing::SavePng(big, dir.filePath("big.png"));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QByteArray terminal = ::ptsname(master);
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.setChildProcessModifier([&terminal] {
        const int output = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
        if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0) ::_exit(99);
    });
    // One character per pixel: far more art than the terminal holds unread.
    cli.start(kCli, {"-q", "-w", "0", "-o", "-", "big.png"});
    ASSERT_TRUE(cli.waitForStarted(5000));
    // The gate: the program's write waits for a reader that never comes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return WaitsWritingToStandardOutput(cli.processId(), master); }, 60'000))
        << "the art was never held by the terminal";
    ::kill(pid_t(cli.processId()), SIGINT);
    // Generous under load and the sanitizers; an end that never comes fails here.
    const bool ended = cli.waitForFinished(30'000);
    EXPECT_TRUE(ended) << "still running after Ctrl-C";
    if (!ended) cli.kill();
    cli.waitForFinished(5000);
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 130);
    ::close(master);
}

}  // namespace
}  // namespace glyphcaster
