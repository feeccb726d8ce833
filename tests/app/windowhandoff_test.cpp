#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/windowhandoff.h"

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

    // Sends raw bytes to the listening window and waits until it answers or hangs up.
    QByteArray Send(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(WindowHandOff::SocketPath());
        EXPECT_TRUE(socket.waitForConnected(5000));
        QSignalSpy gone(&socket, &QLocalSocket::disconnected);
        socket.write(bytes);
        socket.flush();
        if (gone.isEmpty()) EXPECT_TRUE(gone.wait(5000)) << bytes.toStdString();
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

// Anything but a well-formed hand-off is dropped unanswered; the window goes on listening.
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
    };
    for (const QByteArray& bytes : malformed) EXPECT_EQ(Send(bytes), QByteArray());
    EXPECT_TRUE(received_.isEmpty());
    EXPECT_EQ(Send(QByteArray("GLYPHCASTER-OPEN 2\n/a b\0/c\0", 27)), QByteArray("OK\n"));
    ASSERT_EQ(received_.size(), 1);
    EXPECT_EQ(received_[0], QStringList({"/a b", "/c"}));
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
