#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "app/runnotice.h"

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

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        shown << Shown{summary, body, actions};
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

// The notification reaches the service on a private session bus when the window is not the
// active one; choosing its "Open Folder" opens the folder.
TEST(RunNotice, AnUnseenRunEndIsToldWithTheFolderAndItsActionOpensIt) {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake"));
        ASSERT_TRUE(service.isConnected());
        FakeNotifications fake;
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("client"));

        QWidget window;  // never shown, so never the active window
        int opened = 0;
        RunNotice notice(
            window, [&opened] { ++opened; }, client);
        notice.RunStarted(3);
        notice.PictureWritten();
        notice.PictureWritten();
        notice.RunEnded(QStringLiteral("/home/sam/Art & Such"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.shown.isEmpty(); }, 10'000));
        EXPECT_EQ(fake.shown[0].summary, QStringLiteral("Converted 2 of 3 pictures"));
        // The body may hold markup: the folder's name is escaped.
        EXPECT_EQ(fake.shown[0].body,
                  QStringLiteral("The results are in /home/sam/Art &amp; Such"));
        EXPECT_EQ(fake.shown[0].actions, QStringList({"open-folder", "Open Folder"}));

        // A run whose results went beside the pictures offers no folder to open.
        notice.RunStarted(1);
        notice.RunEnded(QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 2; }, 10'000));
        EXPECT_TRUE(fake.shown[1].actions.isEmpty());

        // The user chooses the first notification's action: not the latest, so nothing opens;
        // the latest one's action opens the folder.
        const auto invoke = [&service](uint id) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("open-folder");
            service.send(signal);
        };
        notice.RunStarted(1);
        notice.RunEnded(QStringLiteral("/out"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.shown.size() == 3; }, 10'000));
        // The bus keeps one sender's messages in order: the reply with the id reaches the
        // notice before these signals do.
        ActionCounter delivered;
        ASSERT_TRUE(client.connect(QString(), QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"),
                                   QStringLiteral("ActionInvoked"), &delivered,
                                   SLOT(Count(uint, QString))));
        invoke(1);
        invoke(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count == 2; }, 10'000));
        EXPECT_EQ(opened, 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace
}  // namespace glyphcaster

#include "runnotice_test.moc"
