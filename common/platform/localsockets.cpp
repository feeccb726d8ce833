// Local sockets on Linux: AF_UNIX stream sockets, made for their owner alone, peers checked by
// their credentials.
#include "common/platform/localsockets.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glyphcaster::platform {

// stat follows links, so a link to a private folder counts; the folder must be this effective
// user's and carry no group or other write bit.
bool IsPrivateFolder(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

LocalListener ListenOnLocalSocket(const char* path) {
    LocalListener listener;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, so a path whose length equals the
    // field's size is refused as too long.
    if (std::strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return listener;
    }
    std::strcpy(address.sun_path, path);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listening < 0) return listener;
    // For its owner alone. (In the moment before the change another user could not reach it
    // either: the folder is private. Peers are checked on every connection all the same.)
    const int bound = ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The socket file's device and inode are recorded after listening, so IsSocketAt can later
    // tell it from a file that took its place.
    struct stat made {};
    if (bound != 0 || ::chmod(path, 0600) != 0 || ::listen(listening, 16) != 0 ||
        ::stat(path, &made) != 0) {
        // errno is kept across close so the caller sees why bind, chmod, listen or stat failed.
        const int error = errno;
        ::close(listening);
        errno = error;
        return listener;
    }
    listener.fd = listening;
    listener.device = std::uint64_t(made.st_dev);
    listener.inode = std::uint64_t(made.st_ino);
    return listener;
}

namespace {
// EAGAIN and any other unlisted error fall to NoneWaiting.
AcceptMiss AcceptMissOf(int error) {
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
        return AcceptMiss::OutOfResources;
    if (error == EPERM || error == ECONNABORTED) return AcceptMiss::Dropped;
    return AcceptMiss::NoneWaiting;
}
}  // namespace

int AcceptLocalConnection(int listening, AcceptMiss* miss) {
    const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
        if (miss) *miss = AcceptMissOf(errno);
        return -1;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the connecting process's user; a connection from another user is closed
    // and reported as Dropped, so the listener may take the next one at once.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::geteuid()) {
        ::close(connection);
        errno = EPERM;
        if (miss) *miss = AcceptMiss::Dropped;
        return -1;
    }
    return connection;
}

void CloseSocket(int socket) {
    ::close(socket);
}

// lstat, so a link put at path is never taken for the socket.
bool IsSocketAt(const LocalListener& listener, const char* path) {
    struct stat atPath {};
    return ::lstat(path, &atPath) == 0 && S_ISSOCK(atPath.st_mode) &&
           std::uint64_t(atPath.st_ino) == listener.inode &&
           std::uint64_t(atPath.st_dev) == listener.device;
}

// Guarded by the identity check, so a socket file another listener made at the same path stays.
void RemoveSocketAt(const LocalListener& listener, const char* path) {
    if (IsSocketAt(listener, path)) ::unlink(path);
}

}  // namespace glyphcaster::platform
