#pragma once

// Local sockets one program of this user listens on and others connect to, as plain functions
// over the system's calls (here POSIX on Linux). A port implements this file for its own system;
// docs/PORTING.md says how.
#include <cstdint>

namespace glyphcaster::platform {

// Whether a folder may hold this user's private sockets: a folder owned by this user that no
// one else may write to (a runtime folder shared with others, /tmp say, is not).
bool IsPrivateFolder(const char* path);

// A socket listened on, and the file it was made as.
struct LocalListener {
    int fd = -1;  // -1 with errno on failure
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
// Listens on a socket at path, which only this user may connect to.
LocalListener ListenOnLocalSocket(const char* path);
// Why no connection was taken: none waits (or the socket failed), and the listener may stop
// taking; the system is out of descriptors or memory for one, which waits, and the listener
// should wait a while before it takes again; or the one waiting went away before it was taken, or
// was refused, and the next may be taken at once.
enum class AcceptMiss { NoneWaiting, OutOfResources, Dropped };
// A connection waiting on the listening socket, or -1 with errno (EAGAIN: none waits; EMFILE or
// ENFILE: no descriptor is left for it, and it waits) and, where miss is given, what that means
// for the listener. The connection is refused (closed, -1 with EPERM) when its peer is another
// user.
int AcceptLocalConnection(int listening, AcceptMiss* miss = nullptr);
void CloseSocket(int socket);
// True while path is the listener's socket file (nothing removed it or took its place).
bool IsSocketAt(const LocalListener& listener, const char* path);
// Removes the socket file at path when it is the listener's.
void RemoveSocketAt(const LocalListener& listener, const char* path);

}  // namespace glyphcaster::platform
