// Files, folders and links over POSIX: examining paths, links, removing, and opening only regular
// files without waiting on pipes or devices.
#include "common/platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace glyphcaster::platform {

std::optional<PathFacts> FactsOf(const char* path, Links links) {
    struct stat info {};
    const int examined = links == Links::Followed ? ::stat(path, &info) : ::lstat(path, &info);
    if (examined != 0) return std::nullopt;
    PathFacts facts;
    facts.folder = S_ISDIR(info.st_mode);
    facts.regularFile = S_ISREG(info.st_mode);
    facts.link = S_ISLNK(info.st_mode);
    facts.noWriteBits = (info.st_mode & 0222) == 0;
    facts.device = std::uint64_t(info.st_dev);
    facts.inode = std::uint64_t(info.st_ino);
    facts.size = std::int64_t(info.st_size);
    facts.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return facts;
}

bool IsMarkedReadOnly(const char* path, const PathFacts& facts) {
    return facts.noWriteBits || ::access(path, W_OK) != 0;
}

bool IsMarkedReadOnly(const char* path) {
    const std::optional<PathFacts> facts = FactsOf(path);
    return path[0] != '\0' && facts && IsMarkedReadOnly(path, *facts);
}

std::optional<std::string> LinkTarget(const char* path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path, target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    return std::string(target, std::size_t(length));
}

std::optional<std::string> RealPathOf(const char* path) {
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved)) return std::nullopt;
    return std::string(resolved);
}

void RemoveFile(const char* path) {
    ::unlink(path);
}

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

void CloseFile(int fd) {
    ::close(fd);
}

bool ReadWholeRegularFile(const char* path, std::vector<std::uint8_t>& bytes) {
    const OpenedFile opened = OpenRegularFile(path);
    if (opened.fd < 0) return false;
    bytes.resize(std::size_t(opened.size));
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t got = ::read(opened.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0;
        if (ok) done += std::size_t(got);
    }
    CloseFile(opened.fd);
    return ok;
}

}  // namespace glyphcaster::platform
