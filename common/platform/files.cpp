// Files, folders and links over POSIX: examining paths, links, removing, and opening only regular
// files without waiting on pipes or devices.
#include "common/platform/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace glyphcaster::platform {

namespace {
PathFacts FactsFrom(const struct stat& info) {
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
}  // namespace

std::optional<PathFacts> FactsOf(const char* path, Links links) {
    struct stat info {};
    const int examined = links == Links::Followed ? ::stat(path, &info) : ::lstat(path, &info);
    if (examined != 0) return std::nullopt;
    return FactsFrom(info);
}

std::optional<PathFacts> FactsAt(int folderFd, const char* name, Links links) {
    struct stat info {};
    if (::fstatat(folderFd, name, &info, links == Links::Followed ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FactsFrom(info);
}

int WriteRefusalAt(int folderFd, const char* name, const PathFacts& facts) {
    const int access = ::faccessat(folderFd, name, W_OK, 0) == 0 ? 0 : errno;
    if (access == EROFS) return EROFS;
    return facts.noWriteBits || access != 0 ? EACCES : 0;
}

bool FolderIgnoresCase(const char* path) {
    // The magic numbers of statfs(2) for file systems that fold letter case.
    constexpr long kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs = 0x5346544e, kNtfs3 = 0x7366746e,
                   kSmb = 0x517B, kSmb2 = 0xFE534D42, kCifs = 0xFF534D42, kHfs = 0x4244,
                   kVboxShared = 0x786f4256;
    struct statfs system {};
    if (::statfs(path, &system) != 0) return false;
    for (const long folding :
         {kMsdos, kExfat, kNtfs, kNtfs3, kSmb, kSmb2, kCifs, kHfs, kVboxShared})
        if (static_cast<long>(system.f_type) == folding) return true;
    // ext4 and others fold case in folders marked so.
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    int flags = 0;
    const bool marked = ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
    ::close(folder);
    return marked;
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

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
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
