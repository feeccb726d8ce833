// A preloaded library that notes, in order, the syncs and renames a program makes: one line per
// call ("fsync", "fdatasync", "fsync folder", "rename FROM TO") appended to the file
// $SYSCALL_ORDER_LOG, then the call itself. Tests use it to check that data is on the disk before
// its name is.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Note(const char* what, const char* from = nullptr, const char* to = nullptr) {
    const char* path = getenv("SYSCALL_ORDER_LOG");
    if (!path) return;
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) return;
    char line[8192];
    const int length = snprintf(line, sizeof line, "%s%s%s%s%s\n", what, from ? " " : "",
                                from ? from : "", to ? " " : "", to ? to : "");
    if (length > 0) [[maybe_unused]]
        ssize_t written = write(log, line, size_t(length));
    close(log);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace {
bool IsFolder(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

extern "C" {

int fsync(int fd) {
    Note(IsFolder(fd) ? "fsync folder" : "fsync");
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    Note(IsFolder(fd) ? "fdatasync folder" : "fdatasync");
    return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to) {
    Note("rename", from, to);
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    Note("rename", from, to);
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         to);
}
}
