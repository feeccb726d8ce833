// The safe writer over POSIX: unnamed (or marked) new files beside their targets, synced and
// renamed into place, every step relative to the folder held open.
#include "common/platform/safewriter.h"

#include "common/platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace glyphcaster {

namespace {

// Unique among this host's writers: forked children reseed, so two of them never walk the same
// sequence of names.
std::string UniqueTag() {
    static thread_local pid_t seededIn = 0;
    static thread_local std::mt19937_64 generator;
    if (seededIn != ::getpid()) {
        seededIn = ::getpid();
        generator.seed((std::uint64_t(std::random_device{}()) << 32) ^ std::uint64_t(seededIn));
    }
    char tag[24];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(generator()));
    return tag;
}

// The longest start of a name that leaves room for the mark within a file name's limit, cut
// where a UTF-8 character begins.
std::string ShortenedForMark(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// The folder part of a target ("" for a bare name) and its name.
std::pair<std::string, std::string> SplitTarget(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

std::string WithSeparator(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The error of syncing a folder; 0 also where the file system cannot sync a folder at all (the
// data, synced already, is safe there, and the names as safe as that system keeps them).
int FolderSyncError(int folder) {
    if (::fsync(folder) == 0) return 0;
    const int error = errno;
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ? 0
                                                                                         : error;
}

std::string Said(int error) {
    return std::generic_category().message(error);
}

// Makes the folder name in parent and syncs its name into parent before anything goes into it:
// after a power cut a result that has its name is there with the folders above it. False when
// it was there already. A folder whose name could not be synced is removed again (a later write
// makes it anew); throws WriteError naming path.
bool MakeFolderIn(int parent, const std::string& name, const std::string& path) {
    if (::mkdirat(parent, name.c_str(), 0777) != 0) {
        if (errno == EEXIST) return false;
        throw WriteError(path, errno);
    }
    if (const int error = FolderSyncError(parent)) {
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        throw WriteError(path, error,
                         "its name could not be synced into its folder: " + Said(error));
    }
    return true;
}

}  // namespace

WriteError::WriteError(const std::string& target, int error)
    : WriteError(target, error, std::generic_category().message(error)) {}

WriteError::WriteError(const std::string& target, int error, const std::string& reason)
    : std::runtime_error("Cannot write \"" + target + "\": " + reason),
      target_(target),
      error_(error),
      reason_(reason) {}

HeldFolder::HeldFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

HeldFolder::~HeldFolder() {
    ::close(fd_);
}

std::shared_ptr<const HeldFolder> HeldFolder::Open(const std::string& path) {
    const std::string opened = path.empty() ? "." : path;
    const int fd = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A path that names something else than a folder is no folder to write into.
        throw WriteError(path, error == ENOTDIR ? ENOTDIR : error);
    }
    return std::shared_ptr<const HeldFolder>(new HeldFolder(fd, WithSeparator(path)));
}

std::shared_ptr<const HeldFolder> HeldFolder::MakeBelow(
    const std::vector<std::string>& parts) const {
    std::shared_ptr<const HeldFolder> at;
    int parent = fd_;
    std::string path = path_;
    for (const std::string& part : parts) {
        path += part;
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            throw WriteError(path, EINVAL);
        // A folder made here has its name synced into its parent: the results' own syncs keep
        // only their names in it.
        MakeFolderIn(parent, part, path);
        const int fd =
            ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat info {};
            if (::fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                throw WriteError(path, ELOOP,
                                 "it is a link; results are made below the output folder only");
            throw WriteError(path, error);
        }
        at.reset(new HeldFolder(fd, path + '/'));
        parent = fd;
        path += '/';
    }
    if (!at) return Open(path_);
    return at;
}

std::shared_ptr<const HeldFolder> HeldFolder::OpenMadeAsNeeded(const std::string& path) {
    std::string at = path.empty() || path.front() != '/' ? std::string() : std::string("/");
    int parent = ::open(at.empty() ? "." : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t begin = 0;
    while (parent >= 0 && begin < path.size()) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        const std::string part = path.substr(begin, slash - begin);
        begin = slash + 1;
        if (part.empty()) continue;
        at += part;
        try {
            if (part != "." && part != "..") MakeFolderIn(parent, part, at);
        } catch (...) {
            ::close(parent);
            throw;
        }
        const int next = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(parent);
        if (next < 0) throw WriteError(at, error);
        parent = next;
        at += '/';
    }
    if (parent < 0) throw WriteError(path, errno);
    return std::shared_ptr<const HeldFolder>(new HeldFolder(parent, WithSeparator(path)));
}

bool HeldFolder::SameAs(const HeldFolder& other) const {
    struct stat mine {
    }, theirs{};
    return ::fstat(fd_, &mine) == 0 && ::fstat(other.fd_, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

SafeWriter::SafeWriter(std::string target, TempFile kind)
    : target_(std::move(target)), temp_kind_(kind) {
    auto [folder, name] = SplitTarget(target_);
    name_ = std::move(name);
    try {
        folder_ = HeldFolder::Open(folder);
    } catch (const WriteError& error) {
        Fail(error.error());
    }
    CheckTarget();
    if (!OpenUnnamed()) OpenNamed();
}

SafeWriter::SafeWriter(std::shared_ptr<const HeldFolder> folder, std::string name, TempFile kind)
    : folder_(std::move(folder)), name_(std::move(name)), temp_kind_(kind) {
    target_ = folder_->path() + name_;
    CheckTarget();
    if (!OpenUnnamed()) OpenNamed();
}

SafeWriter::~SafeWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlinkat(folder_->fd(), temp_.c_str(), 0);
}

void SafeWriter::Fail(int error) const {
    throw WriteError(target_, error);
}

// ".NAME.TAG.glyphcaster-part": a name no user file and no other write has.
std::string SafeWriter::TempName() const {
    const std::string mark = '.' + UniqueTag() + kTempMark;
    return '.' + ShortenedForMark(name_, kNameLimit - 1 - mark.size()) + mark;
}

void SafeWriter::CheckTarget() const {
    if (name_.empty()) Fail(EISDIR);
    const int folder = folder_->fd();
    const std::optional<platform::PathFacts> folderFacts = platform::FactsAt(folder, ".");
    if (!folderFacts) Fail(errno);
    if (const int refused = platform::WriteRefusalAt(folder, ".", *folderFacts)) Fail(refused);
    const std::optional<platform::PathFacts> target =
        platform::FactsAt(folder, name_.c_str(), platform::Links::NotFollowed);
    if (!target) return;
    if (target->folder) Fail(EISDIR);
    if (target->regularFile)
        if (const int refused = platform::WriteRefusalAt(folder, name_.c_str(), *target))
            Fail(refused);
}

bool SafeWriter::OpenUnnamed() {
    if (temp_kind_ == TempFile::Named) return false;
    if (::access("/proc/self/fd", X_OK) != 0) return false;  // needed to name the file later
    fd_ = ::openat(folder_->fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    return unnamed_;
}

// Without unnamed files the new file has a fresh name for the whole write, removed again when
// the write fails.
void SafeWriter::OpenNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = TempName();
        fd_ = ::openat(folder_->fd(), temp_.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temp_.clear();
    Fail(error);
}

void SafeWriter::Write(const void* data, std::size_t size) {
    synced_ = false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail(errno);
        // A write that moves nothing forward would loop for ever; a full device does that.
        if (written == 0) Fail(ENOSPC);
        bytes += written;
        size -= std::size_t(written);
    }
}

void SafeWriter::CopyFrom(int input) {
    synced_ = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(input, nullptr, fd_, nullptr, 1 << 30, 0);
        if (copied > 0) continue;
        if (copied == 0) return;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            Fail(errno);
        break;  // file systems that cannot: through a buffer
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(errno);
        if (got == 0) return;
        Write(buffer.data(), std::size_t(got));
    }
}

bool SafeWriter::LinkUnnamed(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_->fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST) return false;
    Fail(errno);
}

// A name of its own, so that nothing another writer (or the user) keeps beside the target is
// ever touched.
void SafeWriter::NameUnnamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = TempName();
        if (LinkUnnamed(temp_)) return;
    }
    temp_.clear();
    Fail(EEXIST);
}

void SafeWriter::Note(const std::string& name, const std::string& value) {
    (void)platform::SetNote(fd_, name, value);
}

void SafeWriter::Sync() {
    if (::fsync(fd_) != 0) Fail(errno);
    synced_ = true;
}

void SafeWriter::StartWriteback() {
    // Only a hint: where it cannot be done the sync does all of it.
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void SafeWriter::Retarget(std::string target) {
    auto [folder, name] = SplitTarget(target);
    std::shared_ptr<const HeldFolder> other;
    try {
        other = HeldFolder::Open(folder);
    } catch (const WriteError&) {
        throw WriteError(target, EXDEV);
    }
    Retarget(std::move(other), std::move(name));
}

void SafeWriter::Retarget(std::shared_ptr<const HeldFolder> folder, std::string name) {
    if (folder.get() != folder_.get() && !folder->SameAs(*folder_))
        throw WriteError(folder->path() + name, EXDEV);
    name_ = std::move(name);
    target_ = folder->path() + name_;
    CheckTarget();
}

void SafeWriter::Place() {
    if (unnamed_) NameUnnamed();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail(errno);
    if (::renameat(folder_->fd(), temp_.c_str(), folder_->fd(), name_.c_str()) != 0) Fail(errno);
    committed_ = true;
}

void SafeWriter::Commit(Durability durability) {
    if (durability == Durability::Synced && !synced_) Sync();
    Place();
    if (durability == Durability::Synced) SyncFolder();
}

namespace {
// Local file systems whose whole-system sync reports the write errors it meets (Linux 5.8 on),
// where one such sync is a group's cheapest; on others (network, FUSE) it may not reach the
// files' own storage.
bool SyncsAsAWhole(int fd) {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0xF2F52010:  // f2fs
        case 0x01021994:  // tmpfs
            return true;
        default:
            return false;
    }
}

dev_t DeviceOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_dev : dev_t(-1);
}

int OwnSync(int fd) {
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A file's own write-back error since it was opened, once a sync of the whole file system put its
// data on the disk: waits for write-back still on its way and asks for nothing more, where a sync
// of the file would flush the disk's cache once more for each file.
int OwnWriteBackError(int fd) {
    constexpr unsigned int kWaitAndTell =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return ::sync_file_range(fd, 0, 0, kWaitAndTell) == 0 ? 0 : errno;
}
}  // namespace

std::vector<int> SafeWriter::SyncTogether(const std::vector<SafeWriter*>& files) {
    std::vector<int> errors(files.size(), 0);
    std::vector<dev_t> systemsSynced, systemsFailed;
    const auto seen = [](const std::vector<dev_t>& devices, dev_t device) {
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SafeWriter& file = *files[i];
        if (file.synced_) continue;
        const dev_t device =
            files.size() > 1 && SyncsAsAWhole(file.fd_) ? DeviceOf(file.fd_) : dev_t(-1);
        if (device != dev_t(-1) && !seen(systemsSynced, device) && !seen(systemsFailed, device))
            (::syncfs(file.fd_) == 0 ? systemsSynced : systemsFailed).push_back(device);
        // A sync of the whole file system tells only the errors no other caller has seen yet
        // (another program's sync may have met this file's first): each file is asked for its
        // own all the same.
        errors[i] = device != dev_t(-1) && seen(systemsSynced, device) ? OwnWriteBackError(file.fd_)
                                                                       : OwnSync(file.fd_);
        file.synced_ = errors[i] == 0;
    }
    return errors;
}

void SafeWriter::SyncFolder() const {
    if (const int error = FolderSyncError(folder_->fd()))
        throw WriteError(target_, error, "its folder could not be synced: " + Said(error));
}

void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability) {
    SafeWriter out(path);
    out.Write(data, size);
    out.Commit(durability);
}

}  // namespace glyphcaster
