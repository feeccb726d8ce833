#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/platform/localsockets.h"

class QLocalSocket;

// One window per user and display: a second start hands its files to the window already open
// (which adds them as a drop would and comes to the front) and ends. The window listens on a
// local socket in the user's runtime folder, and only when that folder is the user's own and
// no one else may write to it; the socket itself is made for its owner alone, and a peer that
// is another user is refused. Anything on it that is not a well-formed hand-off is ignored.
// Without such a folder there is no hand-off: each start opens its own window.
namespace glyphcaster {

class WindowHandOff : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QStringList& paths)>;

    // The socket's path for this user and display; empty when there is no private runtime
    // folder.
    static QString SocketPath();
    // Hands the paths to the window already open; false when there is none to take them.
    static bool HandToOpenWindow(const QStringList& paths, int waitMs = 5000);

    // Takes hand-offs from later starts, unless another window already does.
    explicit WindowHandOff(Receiver receiver, QObject* parent = nullptr);
    ~WindowHandOff() override;
    bool listening() const;

    // At most this many hand-offs are taken at once; a further one takes the place of the one
    // that has waited longest without a word, and one that has not sent its paths within a few
    // seconds is dropped.
    static constexpr int kMostConnections = 8;

private:
    void TakeConnections();
    void Serve(int connection);

    Receiver receiver_;
    QString path_;
    platform::LocalListener listener_;
    std::unique_ptr<QSocketNotifier> waiting_;
    // While no descriptor is left for a connection, taking them waits a moment instead of
    // spinning; the socket stays.
    QTimer resume_;
    QList<QLocalSocket*> connections_;  // oldest first
};

}  // namespace glyphcaster
