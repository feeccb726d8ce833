// The safe writer over POSIX: unnamed (or marked) new files beside their targets, synced and
// renamed into place.
#include "common/platform/safewriter.h"

#include "common/platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string FolderOfTarget(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : target.substr(0, slash + 1);
}

}  // namespace

WriteError::WriteError(const std::string& target, int error)
    : std::runtime_error("Cannot write \"" + target +
                         "\": " + std::generic_category().message(error)),
      target_(target),
      error_(error) {}

SafeWriter::SafeWriter(std::string target, TempFile kind)
    : target_(std::move(target)), temp_kind_(kind) {
    CheckTarget();
    if (!OpenUnnamed()) OpenNamed();
}

SafeWriter::~SafeWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void SafeWriter::Fail(int error) const {
    throw WriteError(target_, error);
}

std::string SafeWriter::Folder() const {
    return FolderOfTarget(target_);
}

// ".NAME.TAG.glyphcaster-part" beside the target: a name no user file and no other write has.
std::string SafeWriter::TempName() const {
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string mark = '.' + UniqueTag() + kTempMark;
    return folder + '.' + ShortenedForMark(name, kNameLimit - 1 - mark.size()) + mark;
}

void SafeWriter::CheckTarget() const {
    const std::string folder = Folder();
    const std::optional<platform::PathFacts> folderFacts = platform::FactsOf(folder.c_str());
    if (!folderFacts) Fail(errno);
    if (!folderFacts->folder) Fail(ENOTDIR);
    if (platform::IsMarkedReadOnly(folder.c_str(), *folderFacts)) Fail(EACCES);
    const std::optional<platform::PathFacts> target =
        platform::FactsOf(target_.c_str(), platform::Links::NotFollowed);
    if (!target) return;
    if (target->folder) Fail(EISDIR);
    if (target->regularFile && platform::IsMarkedReadOnly(target_.c_str(), *target)) Fail(EACCES);
}

bool SafeWriter::OpenUnnamed() {
    if (temp_kind_ == TempFile::Named) return false;
    if (::access("/proc/self/fd", X_OK) != 0) return false;  // needed to name the file later
    fd_ = ::open(Folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    return unnamed_;
}

// Without unnamed files the new file has a fresh name for the whole write, removed again when
// the write fails.
void SafeWriter::OpenNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = TempName();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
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
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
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

void SafeWriter::Sync() {
    if (::fsync(fd_) != 0) Fail(errno);
    synced_ = true;
}

void SafeWriter::Retarget(std::string target) {
    if (FolderOfTarget(target) != Folder()) throw WriteError(target, EXDEV);
    target_ = std::move(target);
    CheckTarget();
}

void SafeWriter::Commit(Durability durability) {
    if (durability == Durability::Synced && !synced_) Sync();
    if (unnamed_) NameUnnamed();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    committed_ = true;
    if (durability == Durability::Synced) SyncFolder();
}

void SafeWriter::SyncFolder() const {
    const int dir = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);  // Some file systems cannot sync a folder; the data itself is already safe.
    ::close(dir);
}

void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability) {
    SafeWriter out(path);
    out.Write(data, size);
    out.Commit(durability);
}

}  // namespace glyphcaster
