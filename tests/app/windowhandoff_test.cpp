#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/desktop/windowhandoff.h"
#include "common/paths.h"
#include "support/testfiles.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <cstring>

namespace glyphcaster {
namespace {

// A runtime folder of the test's own, and a display name no real window uses.
class WindowHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner |
                                                               QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        qputenv("WAYLAND_DISPLAY", "handoff-test");
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qunsetenv("WAYLAND_DISPLAY");
    }

    // Sends raw bytes to the listening window and waits until it answers or hangs up; the event
    // loop turns meanwhile, so the window in this process takes the connection.
    QByteArray Send(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(WindowHandOff::SocketPath());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000));
        QSignalSpy gone(&socket, &QLocalSocket::disconnected);
        socket.write(bytes);
        socket.flush();
        if (gone.isEmpty()) {
            EXPECT_TRUE(gone.wait(5000)) << bytes.toStdString();
        }
        return socket.readAll();
    }

    QTemporaryDir runtime_, work_;
    QByteArray savedRuntime_;
    QList<QStringList> received_;
};

// A second start of the real program hands its files, made absolute against its own working
// folder, to the window that listens, and ends at once with status 0.
TEST_F(WindowHandOffTest, ASecondStartHandsItsFilesToTheOpenWindow) {
    WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
    ASSERT_TRUE(window.listening());
    const QFileInfo socket(WindowHandOff::SocketPath());
    EXPECT_EQ(socket.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << "only its owner may connect";

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(work_.path());
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster"),
                 {QStringLiteral("my photo.png"), QStringLiteral("/elsewhere/x.jpg")});
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received_.size(), 1);
    EXPECT_EQ(received_[0],
              QStringList({work_.filePath(QStringLiteral("my photo.png")), "/elsewhere/x.jpg"}));
}

// Anything but a well-formed hand-off of at most 4 MB is dropped unanswered; the window goes on
// listening.
TEST_F(WindowHandOffTest, MalformedHandOffsAreIgnored) {
    WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
    ASSERT_TRUE(window.listening());
    const QByteArray malformed[] = {
        "HELLO\n",
        QByteArray("GLYPHCASTER-OPEN -3\n"),
        QByteArray("GLYPHCASTER-OPEN 1\nrelative.png\0", 32),
        QByteArray("GLYPHCASTER-OPEN 1\n/a\0/b\0", 25),
        QByteArray("GLYPHCASTER-OPEN 1\n\0", 20),
        QByteArray(100, 'x'),
        // Well formed, but past the 4 MB a hand-off may send: a flood is cut off as it comes.
        "GLYPHCASTER-OPEN 1\n/" + QByteArray(4 << 20, 'a') + '\0',
    };
    for (const QByteArray& bytes : malformed) EXPECT_EQ(Send(bytes), QByteArray());
    EXPECT_TRUE(received_.isEmpty());
    EXPECT_EQ(Send(QByteArray("GLYPHCASTER-OPEN 2\n/a b\0/c\0", 27)), QByteArray("OK\n"));
    ASSERT_EQ(received_.size(), 1);
    EXPECT_EQ(received_[0], QStringList({"/a b", "/c"}));
}

// A name that is not UTF-8 is handed over by its bytes: the real program, started by a shell with
// such a name, hands the open window the very file.
TEST_F(WindowHandOffTest, NamesAreHandedOverByTheirBytes) {
    WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
    ASSERT_TRUE(window.listening());
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(work_.path());
    QSignalSpy finished(&second, &QProcess::finished);
    second.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf 'caf\\351.png')\"",
                             QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster")});
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received_.size(), 1);
    ASSERT_EQ(received_[0].size(), 1);
    EXPECT_EQ(NativePath(received_[0][0]), QFile::encodeName(work_.path()) + "/caf\xe9.png");
}

// The socket is made only in a runtime folder that is the user's own and that no one else may
// write to: in a shared one, another user's listener could take its name and be handed the
// user's files.
TEST_F(WindowHandOffTest, ARuntimeFolderOthersMayWriteToIsNotUsed) {
    const struct {
        const char* what;
        QFileDevice::Permissions permissions;
        bool otherOwner;
    } cases[] = {
        {"shared with everyone", QFileDevice::Permissions(0x7777), false},
        {"writable by the group",
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
             QFileDevice::WriteGroup | QFileDevice::ExeGroup,
         false},
        {"another user's",
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
             QFileDevice::ExeOther | QFileDevice::WriteOther,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
        QTemporaryDir shared;
        ASSERT_TRUE(QFile::setPermissions(shared.path(), c.permissions));
        if (c.otherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(shared.path()).constData(), 65534, 65534), 0);
            ASSERT_TRUE(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7700)));
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        EXPECT_EQ(WindowHandOff::SocketPath(), QString());
        WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
        EXPECT_FALSE(window.listening());
        EXPECT_FALSE(WindowHandOff::HandToOpenWindow({"/x.png"}, 500));
        EXPECT_EQ(testing::EntriesOf(shared.path()), QStringList());
    }
}

// Another user is refused even where the runtime folder and the socket have been opened to
// everyone: the window takes hand-offs from its own user alone (asked of the connection itself).
TEST_F(WindowHandOffTest, AnotherUsersHandOffIsRefusedThroughAnOpenSocket) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand off as another user";
    WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
    ASSERT_TRUE(window.listening());
    const QByteArray socketPath = QFile::encodeName(WindowHandOff::SocketPath());
    ASSERT_EQ(::chmod(QFile::encodeName(runtime_.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(socketPath.constData(), 0777), 0);
    // The child, as nobody, hands off a path and exits 0 if it was answered.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.constData());
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        const timeval wait{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const char message[] = "GLYPHCASTER-OPEN 1\n/x.png";
        if (::write(socket, message, sizeof message) != ssize_t(sizeof message)) ::_exit(5);
        char answer[3] = {};
        ::_exit(::read(socket, answer, 3) == 3 && std::memcmp(answer, "OK\n", 3) == 0 ? 0 : 1);
    }
    int status = 0;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10'000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "1: refused; 0: answered; more: the child could not try";
    EXPECT_TRUE(received_.isEmpty());
}

int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
}

// Connections that say nothing, by the thousand, until no descriptor is left to take one: the
// window refuses what is too much and goes on listening; the socket is never removed while it
// lives, and the next hand-off is answered.
TEST_F(WindowHandOffTest, SilentConnectionsAndNoDescriptorsLeftNeverCloseTheHandOff) {
    WindowHandOff window([this](const QStringList& paths) { received_ << paths; });
    ASSERT_TRUE(window.listening());
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // Room for a few of the connections only.
    const int limit = OpenDescriptors() + 3;
    const rlimit few{rlim_t(limit), files.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    // A child of its own holds the connections (the window's descriptors run out first).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit many{4096, 4096};
        ::setrlimit(RLIMIT_NOFILE, &many);
        const QByteArray path = QFile::encodeName(WindowHandOff::SocketPath());
        for (int i = 0; i < 1100; ++i) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, path.constData());
            ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        ::pause();
        ::_exit(0);
    }
    const bool ranOut = QTest::qWaitFor(
        [&] {
            const int spare = ::dup(STDIN_FILENO);
            if (spare >= 0) ::close(spare);
            return spare < 0 && errno == EMFILE;
        },
        10'000);
    // Connections still wait: the window is told of them again, with no descriptor to take one.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    const bool stillListening = window.listening();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(ranOut);
    EXPECT_TRUE(stillListening);
    EXPECT_EQ(Send(QByteArray("GLYPHCASTER-OPEN 1\n/a\0", 22)), "OK\n");
    EXPECT_EQ(received_.size(), 1);
    EXPECT_TRUE(window.listening());
}

// A window opened with --new-window while another listens leaves the listening to that one; a
// socket left behind by a window that is gone is taken over.
TEST_F(WindowHandOffTest, OneListenerPerUserAndDisplay) {
    auto first = std::make_unique<WindowHandOff>([](const QStringList&) {});
    ASSERT_TRUE(first->listening());
    WindowHandOff second([](const QStringList&) {});
    EXPECT_FALSE(second.listening());
    first.reset();
    QFile leftover(WindowHandOff::SocketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    WindowHandOff third([](const QStringList&) {});
    EXPECT_TRUE(third.listening());
}

}  // namespace
}  // namespace glyphcaster
