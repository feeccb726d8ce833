#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;

// One window per user and display: a second start hands its files to the window already open
// (which adds them as a drop would and comes to the front) and ends. The window listens on a
// local socket in the user's runtime folder, which only that user can enter; the socket itself is
// made for its owner alone. Anything on it that is not a well-formed hand-off is ignored. Without
// a runtime folder there is no hand-off: each start opens its own window.
namespace glyphcaster {

class WindowHandOff : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QStringList& paths)>;

    // The socket's path for this user and display; empty when there is no runtime folder.
    static QString SocketPath();
    // Hands the paths to the window already open; false when there is none to take them.
    static bool HandToOpenWindow(const QStringList& paths, int waitMs = 5000);

    // Takes hand-offs from later starts, unless another window already does.
    explicit WindowHandOff(Receiver receiver, QObject* parent = nullptr);
    ~WindowHandOff() override;
    bool listening() const;

private:
    void TakeConnection();

    Receiver receiver_;
    QLocalServer* server_ = nullptr;
};

}  // namespace glyphcaster
