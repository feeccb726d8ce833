// A preloaded library that notes, in order, the writes, syncs and renames a program makes: one
// line per call ("write INODE" for a regular file, "fsync INODE", "fdatasync INODE", "fsync
// folder", "syncfs", "rename INODE FROM TO", INODE the file's number) appended to the file
// $SYSCALL_ORDER_LOG, then the call itself. Tests use it to check that each file's data is on the
// disk before its name is. With $SYSCALL_ORDER_KILL_AT=N the program is killed (SIGKILL) at the
// N-th of the syncs and renames, before it is made: a crash at exactly that moment. Faults of
// the disk, each when its variable is set: $SYSCALL_ORDER_SYNCFS_FAILS, every syncfs fails with
// EIO; $SYSCALL_ORDER_SYNCFS_FINDS_NOTHING, every syncfs succeeds at once (the errors it would
// meet were seen by another program's sync first); $SYSCALL_ORDER_FILE_SYNCS_FAIL, every sync of
// a regular file, and every wait for its write-back, fails with EIO (its data could not be
// written back); and
// $SYSCALL_ORDER_FOLDER_SYNCS_FAIL, every sync of a folder fails with EIO.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

void KillWhenItIsTime() {
    static std::atomic<long> calls{0};
    const char* at = getenv("SYSCALL_ORDER_KILL_AT");
    if (at && ++calls == atol(at)) kill(getpid(), SIGKILL);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

ssize_t RealWrite(int fd, const void* data, size_t size) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

void Log(const char* what, const char* from = nullptr, const char* to = nullptr) {
    const char* path = getenv("SYSCALL_ORDER_LOG");
    if (!path) return;
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return;
    char line[8192];
    const int length = snprintf(line, sizeof line, "%s%s%s%s%s\n", what, from ? " " : "",
                                from ? from : "", to ? " " : "", to ? to : "");
    if (length > 0) [[maybe_unused]]
        ssize_t written = RealWrite(log, line, size_t(length));
    close(log);
}

void Note(const char* what, const char* from = nullptr, const char* to = nullptr) {
    KillWhenItIsTime();
    Log(what, from, to);
}

}  // namespace

namespace {
bool IsFolder(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::string InodeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? std::to_string(info.st_ino) : "?";
}

void NoteRename(int folder, const char* from, const char* to) {
    struct stat info {};
    const std::string inode =
        fstatat(folder, from, &info, AT_SYMLINK_NOFOLLOW) == 0 ? std::to_string(info.st_ino) : "?";
    Note(("rename " + inode).c_str(), from, to);
}
}  // namespace

namespace {
// Whether a sync of this file is made to fail, as the variables above ask.
bool SyncFails(int fd) {
    const bool folder = IsFolder(fd);
    return getenv(folder ? "SYSCALL_ORDER_FOLDER_SYNCS_FAIL" : "SYSCALL_ORDER_FILE_SYNCS_FAIL") &&
           (folder || IsRegularFile(fd));
}

int FailWithEio() {
    errno = EIO;
    return -1;
}
}  // namespace

extern "C" {

int fsync(int fd) {
    Note(IsFolder(fd) ? "fsync folder" : "fsync", InodeOf(fd).c_str());
    if (SyncFails(fd)) return FailWithEio();
    return Next<int (*)(int)>("fsync")(fd);
}

int syncfs(int fd) {
    Note("syncfs");
    // A file system that fails its whole sync (a write error met on its way).
    if (getenv("SYSCALL_ORDER_SYNCFS_FAILS")) return FailWithEio();
    if (getenv("SYSCALL_ORDER_SYNCFS_FINDS_NOTHING")) return 0;
    return Next<int (*)(int)>("syncfs")(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t size, unsigned int flags) {
    if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) && SyncFails(fd)) return FailWithEio();
    return Next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range")(fd, offset, size,
                                                                                 flags);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (getenv("SYSCALL_ORDER_LOG") && IsRegularFile(fd)) Log(("write " + InodeOf(fd)).c_str());
    return RealWrite(fd, data, size);
}

int fdatasync(int fd) {
    Note(IsFolder(fd) ? "fdatasync folder" : "fdatasync", InodeOf(fd).c_str());
    if (SyncFails(fd)) return FailWithEio();
    return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to) {
    NoteRename(AT_FDCWD, from, to);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    NoteRename(fromFolder, from, to);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         to);
}
}
