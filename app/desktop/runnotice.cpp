// The desktop notification at the end of a run, through the freedesktop service on D-Bus.
#include "app/desktop/runnotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWidget>

#include "app/desktop/programicon.h"

namespace glyphcaster {

namespace {
// The same name serves as the service and as the interface in both the subscription and the Notify
// call.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The key the action list pairs with its label, and the key OnActionInvoked accepts.
const QString kOpenFolder = QStringLiteral("open-folder");
}  // namespace

RunNotice::RunNotice(QWidget& window, FolderOpener openFolder, QDBusConnection bus, QObject* parent,
                     Clock clock)
    : QObject(parent),
      window_(window),
      openFolder_(std::move(openFolder)),
      bus_(std::move(bus)),
      clock_(std::move(clock)) {
    // Without an injected clock, a steady timer started here counts from construction; the lambda
    // owns it through the shared pointer, so it lives as long as any copy of the clock.
    if (!clock_) {
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        clock_ = [steady] { return steady->elapsed(); };
    }
    // Signals from every notification arrive here; OnActionInvoked picks out this program's own.
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                     SLOT(OnActionInvoked(uint, QString)));
}

// A second call restarts the count and the timing of the current run.
void RunNotice::RunStarted(int pictures) {
    pictures_ = pictures;
    converted_ = 0;
    startedAt_ = clock_();
}

void RunNotice::RunEnded(const QString& folder, const QString& adjusted) {
    // The reset below makes a second RunEnded for the same run tell nothing.
    if (!startedAt_) return;
    const bool unseen = !window_.isActiveWindow();
    // Started at 2000 and ended at 12500: 10500 exceeds 10000, so the run is long; exactly 10000
    // is not.
    const bool long_ = clock_() - *startedAt_ > kLongRunMs;
    startedAt_.reset();
    if (!(unseen || long_) || !bus_.isConnected()) return;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QString summary =
        QStringLiteral("Converted %1 of %2 pictures").arg(converted_).arg(pictures_);
    QString body = folder.isEmpty() ? QStringLiteral("The results are beside the pictures.")
                                    : QStringLiteral("The results are in %1").arg(folder);
    // Adjusted tones change every result: said where the run's end is told.
    if (!adjusted.isEmpty())
        body += QStringLiteral("\nMade with adjusted tones: %1.").arg(adjusted);
    // Actions alternate key and label; with results beside the pictures there is no single folder
    // to open, so none is offered.
    const QStringList actions =
        folder.isEmpty() ? QStringList() : QStringList{kOpenFolder, QStringLiteral("Open Folder")};
    // Named as the application names itself, and tied to its desktop entry when it has one.
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    // Notify's arguments in order: application name, 0 to replace nothing, icon, summary, escaped
    // body (servers may read markup), actions, hints, and -1 for the server's own timeout.
    notify << QCoreApplication::applicationName() << uint(0)
           << QString::fromLatin1(kProgramIconName) << summary << body.toHtmlEscaped() << actions
           << hints << int(-1);
    // Asked without waiting: a missing or slow service never holds the window up.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    // Only a valid reply records the server's id with this run's folder; a failed call leaves the
    // earlier notification's action in force.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isValid()) {
                    lastId_ = reply.value();
                    lastFolder_ = folder;
                }
                w->deleteLater();
            });
}

void RunNotice::OnActionInvoked(uint id, const QString& action) {
    // lastId_ stays 0 until a reply arrives, so no action is honoured before then.
    if (id == lastId_ && lastId_ != 0 && action == kOpenFolder && openFolder_)
        openFolder_(lastFolder_);
}

}  // namespace glyphcaster
