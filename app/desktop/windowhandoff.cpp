// One window per user and display: the local socket a later start hands its files through.
#include "app/desktop/windowhandoff.h"

#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>

#include "common/paths.h"
#include "common/platform/files.h"

namespace glyphcaster {

namespace {
// "GLYPHCASTER-OPEN <count>\n", then each path in UTF-8 ended by a NUL; the answer is "OK\n".
constexpr char kGreeting[] = "GLYPHCASTER-OPEN ";
constexpr qsizetype kMostBytes = 4 * 1024 * 1024;
constexpr int kMostPaths = 100'000;
constexpr int kSilenceMs = 5000;
constexpr int kResumeMs = 250;

// Paths travel as their bytes: a name that is not UTF-8 still names its file at the other end.
QByteArray HandOffMessage(const QStringList& paths) {
    QByteArray message = kGreeting + QByteArray::number(paths.size()) + '\n';
    for (const QString& path : paths) message += NativePath(path) + '\0';
    return message;
}

// The paths of a complete, well-formed message; nothing while more may come; an empty list with
// malformed set when it can never be one.
QStringList ReadMessage(const QByteArray& bytes, bool& complete, bool& malformed) {
    complete = malformed = false;
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0) {
        malformed = bytes.size() > 64 || !QByteArray(kGreeting).startsWith(bytes.left(17));
        return {};
    }
    const QByteArray line = bytes.left(lineEnd);
    bool number = false;
    const int count = line.mid(qsizetype(sizeof kGreeting) - 1).toInt(&number);
    if (!line.startsWith(kGreeting) || !number || count < 0 || count > kMostPaths) {
        malformed = true;
        return {};
    }
    const QByteArray rest = bytes.mid(lineEnd + 1);
    if (rest.count('\0') < count) return {};
    QList<QByteArray> pieces = rest.split('\0');
    if (pieces.size() != count + 1 || !pieces.last().isEmpty()) {
        malformed = true;
        return {};
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = PathFromNative(pieces[i]);
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
            malformed = true;
            return {};
        }
        paths << path;
    }
    complete = true;
    return paths;
}
}  // namespace

QString WindowHandOff::SocketPath() {
    const QString runtime = PathFromNative(qgetenv("XDG_RUNTIME_DIR"));
    // A folder others may write to is no place for it: another user's listener could take the
    // name and be handed the user's files.
    if (runtime.isEmpty() || !platform::IsPrivateFolder(NativePath(runtime).constData())) return {};
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return runtime + QStringLiteral("/glyphcaster-window-") + display;
}

bool WindowHandOff::HandToOpenWindow(const QStringList& paths, int waitMs) {
    const QString path = SocketPath();
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(waitMs)) return false;
    socket.write(HandOffMessage(paths));
    if (!socket.waitForBytesWritten(waitMs)) return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(waitMs)) return false;
        answer += socket.readAll();
    }
    return answer == "OK\n";
}

WindowHandOff::WindowHandOff(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)), path_(SocketPath()) {
    if (path_.isEmpty()) return;
    // A window that already listens keeps doing so (this one was asked for with --new-window);
    // a socket left by a window that ended without closing it is replaced.
    QLocalSocket probe;
    probe.connectToServer(path_);
    if (probe.waitForConnected(1000)) return;
    const QByteArray native = NativePath(path_);
    platform::RemoveFile(native.constData());
    listener_ = platform::ListenOnLocalSocket(native.constData());
    if (listener_.fd < 0) return;
    waiting_ = std::make_unique<QSocketNotifier>(listener_.fd, QSocketNotifier::Read);
    connect(waiting_.get(), &QSocketNotifier::activated, this, &WindowHandOff::TakeConnections);
    resume_.setSingleShot(true);
    resume_.setInterval(kResumeMs);
    connect(&resume_, &QTimer::timeout, this, [this] {
        waiting_->setEnabled(true);
        TakeConnections();
    });
}

WindowHandOff::~WindowHandOff() {
    if (listener_.fd < 0) return;
    waiting_.reset();
    platform::RemoveSocketAt(listener_, NativePath(path_).constData());
    platform::CloseSocket(listener_.fd);
}

bool WindowHandOff::listening() const {
    return listener_.fd >= 0 && platform::IsSocketAt(listener_, NativePath(path_).constData());
}

void WindowHandOff::TakeConnections() {
    for (;;) {
        platform::AcceptMiss miss = platform::AcceptMiss::NoneWaiting;
        const int connection = platform::AcceptLocalConnection(listener_.fd, &miss);
        if (connection < 0) {
            if (miss == platform::AcceptMiss::OutOfResources) {
                waiting_->setEnabled(false);
                resume_.start();
            }
            if (miss == platform::AcceptMiss::Dropped) continue;
            return;
        }
        // At the most, the connection that has waited longest without a word gives way: one
        // that hands files over says all it has at once.
        if (int(connections_.size()) >= kMostConnections) {
            QLocalSocket* oldest = connections_.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        Serve(connection);
    }
}

void WindowHandOff::Serve(int connection) {
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(connection)) {
        platform::CloseSocket(connection);
        delete socket;
        return;
    }
    connections_.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.removeOne(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that says nothing is not kept.
    QTimer::singleShot(kSilenceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        bool complete = false, malformed = false;
        const QStringList paths = ReadMessage(*buffer, complete, malformed);
        if (malformed || buffer->size() > kMostBytes) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        if (!complete) return;
        socket->write("OK\n");
        socket->flush();
        socket->disconnectFromServer();
        receiver_(paths);
    });
}

}  // namespace glyphcaster
