#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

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

    RunNotice(QWidget& window, std::function<void()> openFolder,
              QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void RunStarted(int pictures);
    void PictureWritten() { ++converted_; }
    // folder: where the results went, or empty when they went beside their pictures.
    void RunEnded(const QString& folder);

private slots:
    void OnActionInvoked(uint id, const QString& action);

private:
    QWidget& window_;
    std::function<void()> openFolder_;
    QDBusConnection bus_;
    QElapsedTimer clock_;
    int pictures_ = 0;
    int converted_ = 0;
    uint lastId_ = 0;  // the notification whose action opens the folder
};

}  // namespace glyphcaster
