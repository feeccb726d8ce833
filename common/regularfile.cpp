// Opens only regular files, without waiting on pipes or devices, in plain C++ for the helpers too.
#include "common/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glyphcaster {

OpenedFile OpenRegularFile(const char* path) {
    OpenedFile opened;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        opened.error = kNotARegularFile;
    }
    if (opened.error != 0) {
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    opened.size = info.st_size;
    return opened;
}

}  // namespace glyphcaster
