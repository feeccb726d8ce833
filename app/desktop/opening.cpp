// Files and folders handed to the desktop: its opener, awaited without waiting, and the file
// manager over D-Bus.
#include "app/desktop/opening.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>

#include "common/paths.h"
#include "common/platform/desktop.h"

namespace glyphcaster {

void OpenOnTheDesktop(const QUrl& url, Dialogs& dialogs) {
    if (!url.isLocalFile()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // The desktop's opener is run and its answer awaited without waiting: when nothing opens the
    // file (no file manager, no program for the type), the user is told so, with the path.
    const QString path = url.toLocalFile();
    auto* opener = new QProcess;
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    auto tellFailure = [&dialogs, path] {
        dialogs.ShowMessage({QString(),
                             QStringLiteral("Nothing on this desktop could open \"%1\".").arg(path),
                             MessageIcon::Warning, MessageButtons::Ok});
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, tellFailure](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         opener->deleteLater();
                         tellFailure();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, tellFailure](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status != QProcess::NormalExit || code != 0) tellFailure();
                     });
    const platform::Command open = platform::OpenWithTheDesktop(path);
    opener->start(open.program, open.arguments);
}

void ShowInFileManager(const QString& path, const FolderOpener& openUrl) {
    const QUrl folder = QUrl::fromLocalFile(FolderOf(path));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: a file manager that is slow to start must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openUrl] {
                         if (watcher->isError()) openUrl(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace glyphcaster
