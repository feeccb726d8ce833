// The safe writer over the Windows API: a new file with a name of its own beside its target
// (Windows has no unnamed files), flushed with FlushFileBuffers and moved over the target with
// MoveFileExW. The folder is held open without FILE_SHARE_DELETE, so neither it nor a folder
// above it can be renamed or removed during the write: its path, asked of the handle, stays the
// path of that very folder.
#include "common/platform/safewriter.h"

#include "common/platform/files.h"
#include "common/platform/windows/win32.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace glyphcaster {

using platform::win32::HandleOf;
using platform::win32::LastErrno;
using platform::win32::PathInFolder;

namespace {

std::string UniqueTag() {
    static thread_local std::mt19937_64 generator{(std::uint64_t(std::random_device{}()) << 32) ^
                                                  std::uint64_t(::GetCurrentProcessId())};
    char tag[24];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(generator()));
    return tag;
}

std::string ShortenedForMark(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The folder part of a target ("" for a bare name) and its name; either slash separates.
std::pair<std::string, std::string> SplitTarget(const std::string& target) {
    const std::size_t slash = target.find_last_of("/\\");
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

std::string WithSeparator(std::string path) {
    if (!path.empty() && !IsSeparator(path.back())) path += '\\';
    return path;
}

// A folder, links followed or not, held open so that it cannot be renamed or removed.
int OpenFolder(const std::wstring& path, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        LastErrno();
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        LastErrno();
        ::CloseHandle(handle);
        return -1;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        errno = ENOTDIR;
        return -1;
    }
    if (!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(handle);
        errno = ELOOP;
        return -1;
    }
    return platform::win32::DescriptorOf(handle, _O_RDONLY);
}

// Makes the folder name in parent; false when it was there already. Throws WriteError naming path.
// Windows cannot sync a folder's names from a program; NTFS logs them in its journal.
bool MakeFolderIn(int parent, const std::string& name, const std::string& path) {
    const std::wstring full = PathInFolder(parent, name.c_str());
    if (full.empty()) throw WriteError(path, errno);
    if (::CreateDirectoryW(full.c_str(), nullptr)) return true;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return false;
    throw WriteError(path, LastErrno());
}

// Moves a file over another name, waiting a moment while another program (a virus scanner, an
// indexer) holds the target open without letting it be replaced.
bool MoveOver(const std::wstring& from, const std::wstring& to, bool writeThrough) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == 20) {
            LastErrno();
            return false;
        }
        ::Sleep(50);
    }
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
    ::_close(fd_);
}

std::shared_ptr<const HeldFolder> HeldFolder::Open(const std::string& path) {
    const int fd = OpenFolder(platform::win32::LongPath(path), true);
    if (fd < 0) throw WriteError(path, errno);
    return std::shared_ptr<const HeldFolder>(new HeldFolder(fd, WithSeparator(path)));
}

std::shared_ptr<const HeldFolder> HeldFolder::MakeBelow(
    const std::vector<std::string>& parts) const {
    std::shared_ptr<const HeldFolder> at;
    int parent = fd_;
    std::string path = path_;
    for (const std::string& part : parts) {
        path += part;
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of("/\\:") != std::string::npos)
            throw WriteError(path, EINVAL);
        MakeFolderIn(parent, part, path);
        const std::wstring full = PathInFolder(parent, part.c_str());
        const int fd = OpenFolder(full, false);
        if (fd < 0) {
            if (errno == ELOOP)
                throw WriteError(path, ELOOP,
                                 "it is a link; results are made below the output folder only");
            throw WriteError(path, errno);
        }
        at.reset(new HeldFolder(fd, path + '\\'));
        parent = fd;
        path += '\\';
    }
    if (!at) return Open(path_);
    return at;
}

std::shared_ptr<const HeldFolder> HeldFolder::OpenMadeAsNeeded(const std::string& path) {
    // Each folder of the full path in turn, below its root ("\\?\C:\" or "\\?\UNC\host\share\").
    const std::wstring full = platform::win32::LongPath(path);
    std::size_t begin = 4;  // after "\\?\"
    if (full.compare(4, 4, L"UNC\\") == 0) {
        begin = full.find(L'\\', 8);
        begin = begin == std::wstring::npos ? full.size() : full.find(L'\\', begin + 1);
    } else {
        begin = full.find(L'\\', 4);
    }
    while (begin != std::wstring::npos && begin < full.size()) {
        const std::size_t end = std::min(full.find(L'\\', begin + 1), full.size());
        const std::wstring folder = full.substr(0, end);
        if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
                throw WriteError(platform::win32::Utf8(folder.substr(4)), LastErrno());
        }
        begin = end;
    }
    return Open(path);
}

bool HeldFolder::SameAs(const HeldFolder& other) const {
    BY_HANDLE_FILE_INFORMATION mine{}, theirs{};
    return ::GetFileInformationByHandle(HandleOf(fd_), &mine) &&
           ::GetFileInformationByHandle(HandleOf(other.fd_), &theirs) &&
           mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
           mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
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
    OpenNamed();
}

SafeWriter::SafeWriter(std::shared_ptr<const HeldFolder> folder, std::string name, TempFile kind)
    : folder_(std::move(folder)), name_(std::move(name)), temp_kind_(kind) {
    target_ = folder_->path() + name_;
    CheckTarget();
    OpenNamed();
}

SafeWriter::~SafeWriter() {
    if (fd_ >= 0) ::_close(fd_);
    if (!committed_ && !temp_.empty())
        ::DeleteFileW(PathInFolder(folder_->fd(), temp_.c_str()).c_str());
}

void SafeWriter::Fail(int error) const {
    throw WriteError(target_, error);
}

std::string SafeWriter::TempName() const {
    const std::string mark = '.' + UniqueTag() + kTempMark;
    return '.' + ShortenedForMark(name_, kNameLimit - 1 - mark.size()) + mark;
}

void SafeWriter::CheckTarget() const {
    if (name_.empty()) Fail(EISDIR);
    if (name_.find_first_of("/\\:") != std::string::npos) Fail(EINVAL);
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
    return false;
}

// The new file has a fresh name for the whole write, removed again when the write fails.
void SafeWriter::OpenNamed() {
    int error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = TempName();
        const std::wstring path = PathInFolder(folder_->fd(), temp_.c_str());
        if (path.empty()) {
            error = errno;
            break;
        }
        // CREATE_NEW never opens what is there, a link included.
        const HANDLE handle =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            fd_ = platform::win32::DescriptorOf(handle, _O_BINARY);
            if (fd_ >= 0) return;
            error = errno;
            ::DeleteFileW(path.c_str());
            break;
        }
        error = LastErrno();
        if (error != EEXIST) break;
    }
    temp_.clear();
    Fail(error);
}

void SafeWriter::Write(const void* data, std::size_t size) {
    synced_ = false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(HandleOf(fd_), bytes, chunk, &written, nullptr)) Fail(LastErrno());
        if (written == 0) Fail(ENOSPC);
        bytes += written;
        size -= written;
    }
}

void SafeWriter::CopyFrom(int input) {
    synced_ = false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(HandleOf(input), buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) return;
            Fail(LastErrno());
        }
        if (got == 0) return;
        Write(buffer.data(), got);
    }
}

bool SafeWriter::LinkUnnamed(const std::string&) {
    return false;
}

void SafeWriter::NameUnnamed() {}

void SafeWriter::Note(const std::string& name, const std::string& value) {
    (void)platform::SetNote(fd_, name, value);
}

void SafeWriter::Sync() {
    if (!::FlushFileBuffers(HandleOf(fd_))) Fail(LastErrno());
    synced_ = true;
}

// Windows writes back on its own schedule; the flush does all of it.
void SafeWriter::StartWriteback() {}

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

// A synced file is moved with MOVEFILE_WRITE_THROUGH: the move is on the disk when it returns,
// which is all a folder's sync would add (Windows has none for programs). An unsynced one (a
// working file) is moved without waiting.
void SafeWriter::Place() {
    const int fd = std::exchange(fd_, -1);
    if (::_close(fd) != 0) Fail(errno);
    const std::wstring from = PathInFolder(folder_->fd(), temp_.c_str());
    const std::wstring to = PathInFolder(folder_->fd(), name_.c_str());
    if (from.empty() || to.empty()) Fail(errno);
    if (!MoveOver(from, to, synced_)) Fail(errno);
    committed_ = true;
}

void SafeWriter::Commit(Durability durability) {
    if (durability == Durability::Synced && !synced_) Sync();
    Place();
    if (durability == Durability::Synced) SyncFolder();
}

std::vector<int> SafeWriter::SyncTogether(const std::vector<SafeWriter*>& files) {
    std::vector<int> errors(files.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SafeWriter& file = *files[i];
        if (file.synced_) continue;
        errors[i] = ::FlushFileBuffers(HandleOf(file.fd_)) ? 0 : LastErrno();
        file.synced_ = errors[i] == 0;
    }
    return errors;
}

// Nothing to do: a synced file's move was written through.
void SafeWriter::SyncFolder() const {}

void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability) {
    SafeWriter out(path);
    out.Write(data, size);
    out.Commit(durability);
}

}  // namespace glyphcaster
