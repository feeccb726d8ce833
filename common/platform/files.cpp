// Files, folders and links over POSIX: examining paths, links, removing, and opening only regular
// files without waiting on pipes or devices.
#include "common/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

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

namespace {
// The name with its ASCII letters' case swapped: "Photo" gives "pHOTO".
std::string CaseSwapped(const std::string& name) {
    std::string swapped = name;
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return swapped;
}

// Asks the folder itself: a name of it spelled in the other letter case is found where case is
// ignored, and only there (unless the folder lists that spelling as a name of its own). A folder
// with no such name is asked with a file made for the question and removed at once. True where
// nothing can tell: a result is then never taken for another's file of another spelling.
bool ProbedIgnoresCase(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return true;
    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir(::dup(folder))) {
        while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string swapped = CaseSwapped(name);
        if (swapped == name || std::binary_search(names.begin(), names.end(), swapped)) continue;
        struct stat info {};
        const bool found = ::fstatat(folder, swapped.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (found || errno == ENOENT) {
            ::close(folder);
            return found;
        }
    }
    const std::string probe = ".glyphcaster-case-probe-" + std::to_string(::getpid());
    bool ignores = true;
    const int made = ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
        struct stat info {};
        ignores = ::fstatat(folder, CaseSwapped(probe).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        ::unlinkat(folder, probe.c_str(), 0);
    }
    ::close(folder);
    return ignores;
}
}  // namespace

bool FolderIgnoresCase(const char* path) {
    // The magic numbers of statfs(2) for file systems that fold letter case.
    constexpr long kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs = 0x5346544e, kNtfs3 = 0x7366746e,
                   kSmb = 0x517B, kSmb2 = 0xFE534D42, kCifs = 0xFF534D42, kHfs = 0x4244,
                   kVboxShared = 0x786f4256;
    // Those of the system's own file systems that keep letter case, unless a folder is marked.
    constexpr long kExt = 0xEF53, kXfs = 0x58465342, kBtrfs = 0x9123683E, kTmpfs = 0x01021994,
                   kF2fs = 0xF2F52010, kOverlay = 0x794c7630, kZfs = 0x2fc12fc1,
                   kRamfs = 0x858458f6, kReiser = 0x52654973, kJfs = 0x3153464a,
                   kBcachefs = 0xca451a4e, kNilfs = 0x3434;
    struct statfs system {};
    if (::statfs(path, &system) != 0) return false;
    const long type = static_cast<long>(system.f_type);
    for (const long folding :
         {kMsdos, kExfat, kNtfs, kNtfs3, kSmb, kSmb2, kCifs, kHfs, kVboxShared})
        if (type == folding) return true;
    // Any other (FUSE, a network share, ...) may fold case or not: the folder is asked.
    bool known = false;
    for (const long keeping : {kExt, kXfs, kBtrfs, kTmpfs, kF2fs, kOverlay, kZfs, kRamfs, kReiser,
                               kJfs, kBcachefs, kNilfs})
        known = known || type == keeping;
    if (!known) return ProbedIgnoresCase(path);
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

bool SetNote(int fd, const std::string& name, const std::string& value) {
    return ::fsetxattr(fd, ("user." + name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> NoteOf(const char* path, const std::string& name) {
    const std::string attribute = "user." + name;
    // Asked for its size first; a note that grew meanwhile is asked again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(path, attribute.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(std::size_t(size), '\0');
        const ssize_t got = ::getxattr(path, attribute.c_str(), value.data(), value.size());
        if (got >= 0) return value.substr(0, std::size_t(got));
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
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

long ReadSome(int fd, void* buffer, std::size_t size, bool wait, int wakeUp, int& error) {
    pollfd ready[2] = {{fd, POLLIN, 0}, {wakeUp, POLLIN, 0}};
    const int polled = ::poll(ready, wakeUp >= 0 ? 2 : 1, wait ? -1 : 0);
    if (polled < 0) {
        error = errno;
        return -1;
    }
    if (ready[0].revents == 0) {
        error = polled == 0 ? EAGAIN : EINTR;  // nothing yet, or woken up
        return -1;
    }
    const ssize_t got = ::read(fd, buffer, size);
    error = got < 0 ? errno : 0;
    return long(got);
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

namespace {

// The mount a folder held open belongs to: a folder mounted inside another (a bind mount of the
// same file system too) has one of its own. Nothing where the system cannot say.
std::optional<std::uint64_t> MountOf(int folder) {
#ifdef STATX_MNT_ID
    struct statx facts {};
    if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &facts) == 0 &&
        (facts.stx_mask & STATX_MNT_ID))
        return std::uint64_t(facts.stx_mnt_id);
#endif
    (void)folder;
    return std::nullopt;
}

// Whether a folder met inside another is on the other's mount: on the same device, and the same
// mount where the system tells mounts apart.
bool OnTheSameMount(int outer, int inner) {
    struct stat outerFacts {
    }, innerFacts{};
    if (::fstat(outer, &outerFacts) != 0 || ::fstat(inner, &innerFacts) != 0 ||
        outerFacts.st_dev != innerFacts.st_dev)
        return false;
    const std::optional<std::uint64_t> outerMount = MountOf(outer), innerMount = MountOf(inner);
    if (!outerMount || !innerMount) return true;  // the device alone can tell
    return *outerMount == *innerMount;
}

// Removes everything inside the folder held open, never following a link (a link is removed
// itself) nor entering another mount (a folder mounted inside is left as it is, with all it
// holds), and closes it.
void EmptyAndClose(int folder) {
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (::unlinkat(::dirfd(listing), name, 0) == 0) continue;
        const int inner =
            ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        if (!OnTheSameMount(::dirfd(listing), inner)) {
            ::close(inner);
            continue;
        }
        EmptyAndClose(inner);
        ::unlinkat(::dirfd(listing), name, AT_REMOVEDIR);
    }
    ::closedir(listing);
}

// The mark's text for the folder held open: its own identity, which no other folder has.
std::string MarkFor(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) return {};
    return "glyphcaster working folder " + std::to_string(std::uint64_t(info.st_dev)) + ' ' +
           std::to_string(std::uint64_t(info.st_ino)) + '\n';
}

bool WriteMark(int folder) {
    const std::string mark = MarkFor(folder);
    if (mark.empty()) return false;
    const int file = ::openat(folder, kWorkingFolderMark,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const bool written = ::write(file, mark.data(), mark.size()) == ssize_t(mark.size());
    const int error = errno;
    ::close(file);
    errno = written ? 0 : (error != 0 ? error : EIO);
    return written;
}

bool HoldsItsOwnMark(int folder) {
    const std::string expected = MarkFor(folder);
    const int file =
        ::openat(folder, kWorkingFolderMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (expected.empty() || file < 0) return false;
    char held[128];
    struct stat info {};
    const bool regular = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    const ssize_t got = regular ? ::read(file, held, sizeof held) : -1;
    ::close(file);
    return got == ssize_t(expected.size()) &&
           std::memcmp(held, expected.data(), expected.size()) == 0;
}

// "<prefix>" and six letters or digits, as mkdtemp fills them in.
bool IsWorkingFolderName(const std::string& name, const std::string& prefix) {
    constexpr std::size_t kFilled = 6;
    if (name.size() != prefix.size() + kFilled || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void RemoveFolderTree(const std::string& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    EmptyAndClose(folder);
    ::rmdir(path.c_str());
}

}  // namespace

std::unique_ptr<WorkingFolder> WorkingFolder::Make(const std::string& parent,
                                                   const std::string& prefix) {
    std::string name = parent + '/' + prefix + "XXXXXX";
    if (!::mkdtemp(name.data())) return nullptr;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0 || !WriteMark(fd)) {
        const int error = errno;
        if (fd >= 0) {
            ::unlinkat(fd, kWorkingFolderMark, 0);
            ::close(fd);
        }
        ::rmdir(name.c_str());
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<WorkingFolder>(new WorkingFolder(std::move(name), fd));
}

WorkingFolder::~WorkingFolder() {
    RemoveFolderTree(path_);
    ::close(fd_);
}

int RemoveAbandonedWorkingFolders(const std::string& parent, const std::string& prefix) {
    DIR* listing = ::opendir(parent.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsWorkingFolderName(name, prefix)) continue;
        const int folder = ::openat(::dirfd(listing), name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat info {};
        // Only the program's own (its mark inside, for this very folder), in use while its
        // process holds its lock; a folder of another user is never touched.
        const bool abandoned = ::fstat(folder, &info) == 0 && info.st_uid == ::geteuid() &&
                               HoldsItsOwnMark(folder) && ::flock(folder, LOCK_EX | LOCK_NB) == 0;
        if (!abandoned) {
            ::close(folder);
            continue;
        }
        EmptyAndClose(folder);
        if (::unlinkat(::dirfd(listing), name.c_str(), AT_REMOVEDIR) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

std::string LastFailureText() {
    return std::generic_category().message(errno);
}

}  // namespace glyphcaster::platform
