// A preloaded library that makes standard input fail as a failing disk does: the first
// $INPUT_READ_FAILS_AFTER bytes read from descriptor 0 come through (fewer per read where the
// input has fewer), and every read after them fails with EIO.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace {

ssize_t RealRead(int fd, void* buffer, size_t size) {
    static const auto real =
        reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    return real(fd, buffer, size);
}

std::atomic<long> delivered{0};

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    const char* after = getenv("INPUT_READ_FAILS_AFTER");
    if (fd != 0 || !after) return RealRead(fd, buffer, size);
    const long left = atol(after) - delivered.load();
    if (left <= 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = RealRead(fd, buffer, size < size_t(left) ? size : size_t(left));
    if (got > 0) delivered += got;
    return got;
}
