#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <optional>

#include "app/desktop/runnotice.h"

namespace glyphcaster {
namespace {

// A stand-in for the desktop's notification service: records each notification.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;
    QStringList icons;

public slots:
    uint Notify(const QString&, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        shown << Shown{summary, body, actions};
        icons << icon;
        return uint(shown.size());
    }
};

// Counts the service's action signals as the client's connection delivers them.
class ActionCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void Count(uint, const QString&) { ++count; }
};

// A private session bus with a stand-in for the notification service on it, and the program's
// connection to the bus (client); the test is skipped where dbus-daemon is not installed.
class RunNoticeOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(daemon_.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        service.emplace(QDBusConnection::connectToBus(address, QStringLiteral("fake")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(service->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.Notifications")));
        client.emplace(QDBusConnection::connectToBus(address, QStringLiteral("client")));
    }

    void TearDown() override {
        client.reset();
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }

    FakeNotifications fake;
    std::optional<QDBusConnection> service;
    std::optional<QDBusConnection> client;

private:
    QProcess daemon_;
};

// The notification reaches the service on a private session bus when the window is not the
// active one; choosing its "Open Folder" opens the folder.
TEST_F(RunNoticeOnABus, AnUnseenRunEndIsToldWithTheFolderAndItsActionOpensIt) {
    QWidget window;  // never shown, so never the active window
    QStringList opened;
    RunNotice notice(
        window, [&opened](const QString& folder) { opened << folder; }, *client);
    notice.RunStarted(3);
    notice.PictureWritten();
    notice.PictureWritten();
    notice.RunEnded(QStringLiteral("/home/sam/Art & Such"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.shown.isEmpty(); }, 10'000));
    EXPECT_EQ(fake.shown[0].summary, QStringLiteral("Converted 2 of 3 pictures"));
    // The body may hold markup: the folder's name is escaped.
    EXPECT_EQ(fake.shown[0].body, QStringLiteral("The results are in /home/sam/Art &amp; Such"));
    EXPECT_EQ(fake.shown[0].actions, QStringList({"open-folder", "Open Folder"}));

    // A run whose results went beside the pictures offers no folder to open; one made with
    // adjusted tones says so.
    notice.RunStarted(1);
    notice.RunEnded(QString(), QStringLiteral("brightness 30, auto levels"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 2; }, 10'000));
    EXPECT_TRUE(fake.shown[1].actions.isEmpty());
    EXPECT_EQ(fake.shown[1].body,
              QStringLiteral("The results are beside the pictures.\n"
                             "Made with adjusted tones: brightness 30, auto levels."));

    // The user chooses the first notification's action: not the latest, so nothing opens;
    // the latest one's action opens the folder.
    const auto invoke = [this](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("open-folder");
        service->send(signal);
    };
    notice.RunStarted(1);
    notice.RunEnded(QStringLiteral("/out"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 3; }, 10'000));
    // A run that never started (its checks stopped it) tells nothing.
    notice.RunEnded(QStringLiteral("/elsewhere"));
    // The bus keeps one sender's messages in order: the reply with the id reaches the
    // notice before these signals do.
    ActionCounter delivered;
    ASSERT_TRUE(client->connect(QString(), QStringLiteral("/org/freedesktop/Notifications"),
                                QStringLiteral("org.freedesktop.Notifications"),
                                QStringLiteral("ActionInvoked"), &delivered,
                                SLOT(Count(uint, QString))));
    invoke(1);
    invoke(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 2; }, 10'000));
    // The folder the run wrote to, whatever the folder box says by now.
    EXPECT_EQ(opened, QStringList({"/out"}));
    EXPECT_EQ(fake.shown.size(), 3);
    EXPECT_EQ(fake.icons, QStringList({"glyphcaster", "glyphcaster", "glyphcaster"}))
        << "the installed icon's name";
}

// A run that lasts longer than ten seconds is told even while the window is the active one: the
// user has likely turned to something else; a shorter one seen to its end is not.
TEST_F(RunNoticeOnABus, ALongRunIsToldWhileTheWindowIsActive) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    qint64 now = 0;
    RunNotice notice(
        window, [](const QString&) {}, *client, nullptr, [&now] { return now; });
    const struct {
        qint64 lastingMs;
        bool told;
    } runs[] = {{RunNotice::kLongRunMs, false}, {RunNotice::kLongRunMs + 1, true}};
    for (const auto& run : runs) {
        notice.RunStarted(1);
        now += run.lastingMs;
        notice.RunEnded(QStringLiteral("/out"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 1; }, 10'000));
    // The first run's notification would have come before the second's: none came.
    EXPECT_EQ(fake.shown.size(), 1);
}

}  // namespace
}  // namespace glyphcaster

#include "runnotice_test.moc"
