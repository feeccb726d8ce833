#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A word on the desktop when a run ends and the user may not have seen it: the window was not
// the active one at the end, or the run took more than ten seconds. Sent to the freedesktop
// notification service, with an "Open Folder" action; without a service nothing happens, and
// nothing ever waits for one.
namespace glyphcaster {

class RunNotice : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLongRunMs = 10'000;

    // Opens the folder a run wrote to.
    using FolderOpener = std::function<void(const QString& folder)>;
    // Milliseconds from some fixed moment; the default reads a steady clock.
    using Clock = std::function<qint64()>;

    RunNotice(QWidget& window, FolderOpener openFolder,
              QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr,
              Clock clock = {});

    void RunStarted(int pictures);
    void PictureWritten() { ++converted_; }
    // folder: where the results went (as the run began), or empty when they went beside their
    // pictures; adjusted: the tones the run adjusted, in words, or empty. Nothing is told of a
    // run that never started.
    void RunEnded(const QString& folder, const QString& adjusted = {});

private slots:
    void OnActionInvoked(uint id, const QString& action);

private:
    QWidget& window_;
    FolderOpener openFolder_;
    QDBusConnection bus_;
    Clock clock_;
    std::optional<qint64> startedAt_;  // while a run is on
    int pictures_ = 0;
    int converted_ = 0;
    uint lastId_ = 0;     // the notification whose action opens the folder
    QString lastFolder_;  // and the folder it opens
};

}  // namespace glyphcaster
