// One window per user and display: the local socket a later start hands its files through.
#include "app/windowhandoff.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

namespace glyphcaster {

namespace {
// "GLYPHCASTER-OPEN <count>\n", then each path in UTF-8 ended by a NUL; the answer is "OK\n".
constexpr char kGreeting[] = "GLYPHCASTER-OPEN ";
// The most bytes one connection may gather; it is checked after each read is appended, and a
// connection whose buffer has grown past it is aborted.
constexpr qsizetype kMostBytes = 4 * 1024 * 1024;
// The largest path count the first line may name; a greater count makes the message malformed.
constexpr int kMostPaths = 100'000;

// For the two paths "/a" and "/b" this builds "GLYPHCASTER-OPEN 2\n/a\0/b\0": the count line, then
// each path followed by one NUL.
QByteArray HandOffMessage(const QStringList& paths) {
    QByteArray message = kGreeting + QByteArray::number(paths.size()) + '\n';
    for (const QString& path : paths) message += path.toUtf8() + '\0';
    return message;
}

// The paths of a complete, well-formed message; nothing while more may come; an empty list with
// malformed set when it can never be one.
QStringList ReadMessage(const QByteArray& bytes, bool& complete, bool& malformed) {
    complete = malformed = false;
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0) {
        // Until the newline comes, the bytes so far must be a start of the greeting and at most 64
        // long. Only the first 17 bytes, the greeting's length, are compared. So "GLYPH" waits for
        // more, while "HELLO" is malformed at once.
        malformed = bytes.size() > 64 || !QByteArray(kGreeting).startsWith(bytes.left(17));
        return {};
    }
    const QByteArray line = bytes.left(lineEnd);
    bool number = false;
    // sizeof counts the greeting's closing NUL, hence the minus one. "GLYPHCASTER-OPEN 3" gives 3,
    // and text that is not a number leaves number false.
    const int count = line.mid(qsizetype(sizeof kGreeting) - 1).toInt(&number);
    if (!line.startsWith(kGreeting) || !number || count < 0 || count > kMostPaths) {
        malformed = true;
        return {};
    }
    const QByteArray rest = bytes.mid(lineEnd + 1);
    // Fewer NULs than paths means the message is still arriving, so neither flag is set.
    if (rest.count('\0') < count) return {};
    QList<QByteArray> pieces = rest.split('\0');
    // With count 2, "/a\0/b\0" splits into "/a", "/b" and an empty last piece. Any bytes after the
    // last NUL, or an extra NUL, break that shape and make the message malformed.
    if (pieces.size() != count + 1 || !pieces.last().isEmpty()) {
        malformed = true;
        return {};
    }
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QString::fromUtf8(pieces[i]);
        // One empty or relative path rejects the whole message, not just that path.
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
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) return {};
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    // Characters other than letters, digits, dot, underscore and hyphen become underscores, so
    // ":0" gives "_0" and the display stays part of a single file name.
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
    // Reads until a newline has come. Only exactly "OK\n" counts as handed, so bytes past the
    // newline also give false.
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(waitMs)) return false;
        answer += socket.readAll();
    }
    return answer == "OK\n";
}

WindowHandOff::WindowHandOff(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {
    const QString path = SocketPath();
    if (path.isEmpty()) return;
    // A window that already listens keeps doing so (this one was asked for with --new-window);
    // a socket left by a window that ended without closing it is replaced.
    QLocalSocket probe;
    probe.connectToServer(path);
    // A connection within a second means another window listens, so this one makes no server and
    // listening() stays false.
    if (probe.waitForConnected(1000)) return;
    // Clears a leftover socket file at the path so that listen can take it.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails, the server is deleted and left null, so listening() reports false and no
    // connections are taken.
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &WindowHandOff::TakeConnection);
}

WindowHandOff::~WindowHandOff() = default;

bool WindowHandOff::listening() const {
    return server_ && server_->isListening();
}

void WindowHandOff::TakeConnection() {
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection gets its own buffer, held by its readyRead handler, which gathers bytes
        // across signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            bool complete = false, malformed = false;
            const QStringList paths = ReadMessage(*buffer, complete, malformed);
            if (malformed || buffer->size() > kMostBytes) {
                // Closes without an answer, so the sender's HandToOpenWindow returns false.
                socket->abort();
                return;
            }
            if (!complete) return;
            // The answer is written and the socket closed before the receiver is called.
            socket->write("OK\n");
            socket->flush();
            socket->disconnectFromServer();
            receiver_(paths);
        });
    }
}

}  // namespace glyphcaster
