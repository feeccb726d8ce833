// The desktop notification at the end of a run, through the freedesktop service on D-Bus.
#include "app/runnotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWidget>

namespace glyphcaster {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kOpenFolder = QStringLiteral("open-folder");
}  // namespace

RunNotice::RunNotice(QWidget& window, std::function<void()> openFolder, QDBusConnection bus,
                     QObject* parent)
    : QObject(parent), window_(window), openFolder_(std::move(openFolder)), bus_(std::move(bus)) {
    // Without a connection no action can arrive, and RunEnded never sends anything either.
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                     SLOT(OnActionInvoked(uint, QString)));
}

void RunNotice::RunStarted(int pictures) {
    pictures_ = pictures;
    converted_ = 0;
    clock_.start();
}

void RunNotice::RunEnded(const QString& folder) {
    const bool unseen = !window_.isActiveWindow();
    // If RunStarted was never called, the clock is invalid and the run never counts as long.
    const bool long_ = clock_.isValid() && clock_.elapsed() > kLongRunMs;
    // A notice is sent only if the window was inactive or the run took over 10 s. For example, an
    // active window and a 4 s run send nothing.
    if (!(unseen || long_) || !bus_.isConnected()) return;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QString summary =
        QStringLiteral("Converted %1 of %2 pictures").arg(converted_).arg(pictures_);
    const QString body = folder.isEmpty() ? QStringLiteral("The results are beside the pictures.")
                                          : QStringLiteral("The results are in %1").arg(folder);
    const QStringList actions =
        folder.isEmpty() ? QStringList() : QStringList{kOpenFolder, QStringLiteral("Open Folder")};
    // Named as the application names itself, and tied to its desktop entry when it has one.
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    // These are the arguments of the freedesktop Notify call, in order. Replaces-id 0 asks for a
    // new notice, and the desktop entry name goes in the icon slot. An expire timeout of -1 leaves
    // the lifetime to the service. The body is escaped because the service may read it as markup.
    notify << QCoreApplication::applicationName() << uint(0) << desktopEntry << summary
           << body.toHtmlEscaped() << actions << hints << int(-1);
    // Asked without waiting: a missing or slow service never holds the window up.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        // Only a notice the service accepted replaces lastId_. From then on, an Open Folder click
        // on an older notice does nothing.
        if (reply.isValid()) lastId_ = reply.value();
        w->deleteLater();
    });
}

void RunNotice::OnActionInvoked(uint id, const QString& action) {
    // lastId_ is 0 until a notice has been accepted, so no action can open the folder before that.
    if (id == lastId_ && lastId_ != 0 && action == kOpenFolder && openFolder_) openFolder_();
}

}  // namespace glyphcaster
