// Files, folders and links over the Windows API. Descriptors are the C library's, each over a
// handle; a folder is held open without FILE_SHARE_DELETE, so nothing renames or removes it (or a
// folder above it) while it is held, and a name in it is reached through the folder's own path.
#include "common/platform/files.h"

#include "common/platform/windows/win32.h"

#include <fcntl.h>
#include <io.h>
#include <winioctl.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace glyphcaster::platform {

using win32::LastErrno;
using win32::LongPath;
using win32::PathInFolder;
using win32::Wide;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// 100-nanosecond steps from 1601 to 1970.
constexpr std::int64_t kEpochIn100ns = 116444736000000000LL;

std::int64_t NanosecondsOf(const FILETIME& time) {
    const std::int64_t ticks =
        (std::int64_t(time.dwHighDateTime) << 32) | std::int64_t(time.dwLowDateTime);
    return (ticks - kEpochIn100ns) * 100;
}

bool IsLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

std::optional<PathFacts> FactsOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        LastErrno();
        return std::nullopt;
    }
    PathFacts facts;
    facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            IsLinkTag(tag.ReparseTag)) {
            facts.link = true;
            facts.folder = false;
        }
    }
    facts.regularFile = !facts.folder && !facts.link && ::GetFileType(handle) == FILE_TYPE_DISK;
    facts.noWriteBits = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 && !facts.folder;
    facts.device = info.dwVolumeSerialNumber;
    facts.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size = (std::int64_t(info.nFileSizeHigh) << 32) | std::int64_t(info.nFileSizeLow);
    facts.modifiedNs = NanosecondsOf(info.ftLastWriteTime);
    return facts;
}

// Opens what is at a path only to read its attributes; with NotFollowed a link is opened itself.
HANDLE OpenForFacts(const std::wstring& path, Links links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::NotFollowed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         flags, nullptr);
}

std::optional<PathFacts> FactsOfWide(const std::wstring& path, Links links) {
    const HANDLE handle = OpenForFacts(path, links);
    if (handle == INVALID_HANDLE_VALUE) {
        LastErrno();
        return std::nullopt;
    }
    std::optional<PathFacts> facts = FactsOfHandle(handle);
    ::CloseHandle(handle);
    return facts;
}

}  // namespace

std::wstring win32::PathInFolder(int folderFd, const char* name) {
    std::wstring path = win32::PathOfHandle(win32::HandleOf(folderFd));
    if (path.empty() || std::strcmp(name, ".") == 0) return path;
    std::wstring wide = Wide(name);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    if (path.back() != L'\\') path += L'\\';
    return path + wide;
}

std::optional<PathFacts> FactsOf(const char* path, Links links) {
    return FactsOfWide(LongPath(path), links);
}

std::optional<PathFacts> FactsAt(int folderFd, const char* name, Links links) {
    if (std::strcmp(name, ".") == 0) return FactsOfHandle(win32::HandleOf(folderFd));
    const std::wstring path = PathInFolder(folderFd, name);
    if (path.empty()) return std::nullopt;
    return FactsOfWide(path, links);
}

namespace {
bool VolumeIsReadOnly(const std::wstring& path) {
    const HANDLE handle = OpenForFacts(path, Links::Followed);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD flags = 0;
    const bool known =
        ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
    ::CloseHandle(handle);
    return known && (flags & FILE_READ_ONLY_VOLUME);
}
}  // namespace

// A folder's read-only attribute is no refusal on Windows (Explorer uses it to mark customized
// folders); the access lists refuse a write when it comes, with EACCES.
int WriteRefusalAt(int folderFd, const char* name, const PathFacts& facts) {
    const std::wstring path = PathInFolder(folderFd, name);
    if (!path.empty() && VolumeIsReadOnly(path)) return EROFS;
    return facts.noWriteBits ? EACCES : 0;
}

// Names on Windows compare without regard to letter case, whatever the file system.
bool FolderIgnoresCase(const char*) {
    return true;
}

bool IsMarkedReadOnly(const char* path, const PathFacts& facts) {
    return facts.noWriteBits || VolumeIsReadOnly(LongPath(path));
}

bool IsMarkedReadOnly(const char* path) {
    const std::optional<PathFacts> facts = FactsOf(path);
    return path[0] != '\0' && facts && IsMarkedReadOnly(path, *facts);
}

namespace {
// The layout of a symbolic link's or a junction's reparse data (the driver kit's
// REPARSE_DATA_BUFFER, which the user-mode headers lack).
struct LinkReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
}  // namespace

std::optional<std::string> LinkTarget(const char* path) {
    const HANDLE handle = OpenForFacts(LongPath(path), Links::NotFollowed);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const bool read = ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                        DWORD(buffer.size()), &got, nullptr);
    ::CloseHandle(handle);
    if (!read || got < sizeof(LinkReparseData)) return std::nullopt;
    LinkReparseData data;
    std::memcpy(&data, buffer.data(), sizeof data);
    if (!IsLinkTag(data.tag)) return std::nullopt;
    // A symbolic link's path buffer follows a flags field that a junction's has not.
    const std::size_t paths = sizeof data + (data.tag == IO_REPARSE_TAG_SYMLINK ? 4 : 0);
    const std::size_t begin = paths + data.printOffset;
    if (data.printLength == 0 || begin + data.printLength > got) return std::nullopt;
    std::wstring target(data.printLength / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer.data() + begin, data.printLength);
    return win32::Utf8(target);
}

namespace {
// "\\?\C:\x" as "C:\x", "\\?\UNC\host\share" as "\\host\share".
std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}
}  // namespace

std::optional<std::string> RealPathOf(const char* path) {
    const HANDLE handle = OpenForFacts(LongPath(path), Links::Followed);
    if (handle == INVALID_HANDLE_VALUE) {
        LastErrno();
        return std::nullopt;
    }
    const std::wstring real = win32::PathOfHandle(handle);
    ::CloseHandle(handle);
    if (real.empty()) return std::nullopt;
    return win32::Utf8(WithoutLongPrefix(real));
}

std::string CurrentFolder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    folder.resize(::GetCurrentDirectoryW(size, folder.data()));
    return win32::Utf8(folder);
}

void RemoveFile(const char* path) {
    // DeleteFileW removes a link itself, never what it leads to, and refuses a folder.
    ::DeleteFileW(LongPath(path).c_str());
}

namespace {
// A note lives in an alternate data stream "NAME:glyphcaster.NAME" beside the file's content.
std::wstring NoteStream(const std::wstring& file, const std::string& name) {
    return file + L":glyphcaster." + Wide(name);
}
}  // namespace

bool SetNote(int fd, const std::string& name, const std::string& value) {
    const std::wstring file = win32::PathOfHandle(win32::HandleOf(fd));
    if (file.empty()) return false;
    const HANDLE stream =
        ::CreateFileW(NoteStream(file, name).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                      CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // FAT, exFAT and some shares keep no streams.
    if (stream == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(stream, value.data(), DWORD(value.size()), &written, nullptr) &&
                    written == value.size();
    ::CloseHandle(stream);
    return ok;
}

std::optional<std::string> NoteOf(const char* path, const std::string& name) {
    const HANDLE stream = ::CreateFileW(NoteStream(LongPath(path), name).c_str(), GENERIC_READ,
                                        kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (stream == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string value;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ::ReadFile(stream, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        value.append(buffer, got);
    ::CloseHandle(stream);
    if (!ok) return std::nullopt;
    return value;
}

OpenedFile OpenRegularFile(const char* path) {
    OpenedFile opened;
    // Opening never waits on Windows (a busy pipe fails at once); a pipe or a device is refused
    // once it is open.
    const HANDLE handle =
        ::CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        opened.error = LastErrno();
        return opened;
    }
    const std::optional<PathFacts> facts = ::GetFileType(handle) == FILE_TYPE_DISK
                                               ? FactsOfHandle(handle)
                                               : std::optional<PathFacts>(PathFacts{});
    if (!facts) {
        opened.error = errno;
    } else if (!facts->regularFile) {
        opened.error = kNotARegularFile;
    }
    if (opened.error != 0) {
        ::CloseHandle(handle);
        return opened;
    }
    opened.fd = win32::DescriptorOf(handle, _O_RDONLY | _O_BINARY);
    if (opened.fd < 0) opened.error = errno;
    opened.size = facts->size;
    return opened;
}

void CloseFile(int fd) {
    ::_close(fd);
}

namespace {
enum class Readiness { Ready, Empty, Failed };

// Whether a read of the handle would return now: a pipe that holds something or whose writer is
// gone (the end), a console with input waiting; files and devices always.
Readiness ReadinessOf(HANDLE handle, DWORD type, int& error) {
    if (type == FILE_TYPE_PIPE) {
        DWORD available = 0;
        if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
            return available > 0 ? Readiness::Ready : Readiness::Empty;
        const DWORD code = ::GetLastError();
        if (code == ERROR_BROKEN_PIPE) return Readiness::Ready;
        error = win32::ErrnoOf(code);
        return Readiness::Failed;
    }
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode))
        return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? Readiness::Ready
                                                                 : Readiness::Empty;
    return Readiness::Ready;
}

// The stop pipe has something. An anonymous pipe's handle is no event to wait on: it is peeked.
bool HasSomething(int fd) {
    DWORD available = 0;
    return fd >= 0 &&
           ::PeekNamedPipe(win32::HandleOf(fd), nullptr, 0, nullptr, &available, nullptr) &&
           available > 0;
}
}  // namespace

// Read with ReadFile, never the C library's _read: standard input's descriptor is in text mode,
// which would turn CR LF into LF and end at a Ctrl-Z inside a picture.
long ReadSome(int fd, void* buffer, std::size_t size, bool wait, int wakeUp, int& error) {
    const HANDLE handle = win32::HandleOf(fd);
    const DWORD type = ::GetFileType(handle);
    for (;;) {
        const Readiness readiness = ReadinessOf(handle, type, error);
        if (readiness == Readiness::Failed) return -1;
        if (readiness == Readiness::Ready) break;
        if (HasSomething(wakeUp)) {
            error = EINTR;
            return -1;
        }
        if (!wait) {
            error = EAGAIN;
            return -1;
        }
        // Anonymous pipes have no event to wait on without overlapped reads: looked at again
        // shortly.
        ::Sleep(5);
    }
    DWORD got = 0;
    if (!::ReadFile(handle, buffer, DWORD(std::min<std::size_t>(size, 1u << 30)), &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
            error = 0;
            return 0;
        }
        error = win32::ErrnoOf(code);
        return -1;
    }
    error = 0;
    return long(got);
}

bool ReadWholeRegularFile(const char* path, std::vector<std::uint8_t>& bytes) {
    const OpenedFile opened = OpenRegularFile(path);
    if (opened.fd < 0) return false;
    bytes.resize(std::size_t(opened.size));
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const int got = ::_read(opened.fd, bytes.data() + done,
                                unsigned(std::min<std::size_t>(bytes.size() - done, 1u << 30)));
        ok = got > 0;
        if (ok) done += std::size_t(got);
    }
    CloseFile(opened.fd);
    return ok;
}

namespace {

// No DELETE access: a handle with it would keep the folder from being listed.
HANDLE OpenFolderNoFollow(const std::wstring& path, DWORD share) {
    return ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Removes everything inside the folder at path, never following a link (a link is removed
// itself).
void EmptyFolder(const std::wstring& path) {
    // Listed whole first: removing entries while the listing goes on may end it early.
    enum class Kind { File, Folder, LinkToFolder };
    std::vector<std::pair<std::wstring, Kind>> entries;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool link =
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(entry.dwReserved0);
        const bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        entries.emplace_back(path + L'\\' + name, !folder ? Kind::File
                                                  : link  ? Kind::LinkToFolder
                                                          : Kind::Folder);
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    for (const auto& [inner, kind] : entries) {
        switch (kind) {
            case Kind::Folder:
                EmptyFolder(inner);
                ::RemoveDirectoryW(inner.c_str());
                break;
            case Kind::LinkToFolder:  // the link itself, never what it leads to
                ::RemoveDirectoryW(inner.c_str());
                break;
            case Kind::File:
                ::SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(inner.c_str());
                break;
        }
    }
}

std::string MarkFor(HANDLE folder) {
    const std::optional<PathFacts> facts = FactsOfHandle(folder);
    if (!facts) return {};
    return "glyphcaster working folder " + std::to_string(facts->device) + ' ' +
           std::to_string(facts->inode) + '\n';
}

bool WriteMark(const std::wstring& path, HANDLE folder) {
    const std::string mark = MarkFor(folder);
    if (mark.empty()) return false;
    const HANDLE file =
        ::CreateFileW((path + L'\\' + Wide(kWorkingFolderMark)).c_str(), GENERIC_WRITE, 0, nullptr,
                      CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LastErrno();
        return false;
    }
    DWORD written = 0;
    const bool ok = ::WriteFile(file, mark.data(), DWORD(mark.size()), &written, nullptr) &&
                    written == mark.size();
    if (!ok) LastErrno();
    ::CloseHandle(file);
    return ok;
}

bool HoldsItsOwnMark(const std::wstring& path, HANDLE folder) {
    const std::string expected = MarkFor(folder);
    const HANDLE file =
        ::CreateFileW((path + L'\\' + Wide(kWorkingFolderMark)).c_str(), GENERIC_READ, kShareAll,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (expected.empty() || file == INVALID_HANDLE_VALUE) return false;
    const std::optional<PathFacts> facts = FactsOfHandle(file);
    char held[128];
    DWORD got = 0;
    const bool read =
        facts && facts->regularFile && ::ReadFile(file, held, sizeof held, &got, nullptr);
    ::CloseHandle(file);
    return read && got == expected.size() && std::memcmp(held, expected.data(), got) == 0;
}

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

// Six letters or digits; letters in lower case only, as names differing in case are one name.
std::string FreshSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  std::uint64_t(::GetCurrentProcessId())};
    constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kCharacters[generator() % (sizeof kCharacters - 1)];
    return suffix;
}

}  // namespace

// The folder is held open without FILE_SHARE_DELETE for the process's life: while it is, no
// other process can remove it, and when the process ends, however it ends, the system closes it.
// A later start tells an abandoned folder by being able to open it for deletion.
std::unique_ptr<WorkingFolder> WorkingFolder::Make(const std::string& parent,
                                                   const std::string& prefix) {
    const std::wstring parentPath = LongPath(parent);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string leaf = prefix + FreshSuffix();
        const std::wstring path = parentPath + L'\\' + Wide(leaf);
        if (!::CreateDirectoryW(path.c_str(), nullptr)) {
            if (::GetLastError() == ERROR_ALREADY_EXISTS) continue;
            LastErrno();
            return nullptr;
        }
        const HANDLE folder = OpenFolderNoFollow(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        if (folder == INVALID_HANDLE_VALUE || !WriteMark(path, folder)) {
            const int error = errno;
            if (folder != INVALID_HANDLE_VALUE) ::CloseHandle(folder);
            ::DeleteFileW((path + L'\\' + Wide(kWorkingFolderMark)).c_str());
            ::RemoveDirectoryW(path.c_str());
            errno = error;
            return nullptr;
        }
        const int fd = win32::DescriptorOf(folder, _O_RDONLY);
        if (fd < 0) {
            EmptyFolder(path);
            ::RemoveDirectoryW(path.c_str());
            return nullptr;
        }
        return std::unique_ptr<WorkingFolder>(new WorkingFolder(parent + '\\' + leaf, fd));
    }
    errno = EEXIST;
    return nullptr;
}

WorkingFolder::~WorkingFolder() {
    const std::wstring path = LongPath(path_);
    ::_close(fd_);
    EmptyFolder(path);
    ::RemoveDirectoryW(path.c_str());
}

int RemoveAbandonedWorkingFolders(const std::string& parent, const std::string& prefix) {
    const std::wstring parentPath = LongPath(parent);
    WIN32_FIND_DATAW entry;
    const HANDLE listing = ::FindFirstFileW((parentPath + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !IsWorkingFolderName(win32::Utf8(entry.cFileName), prefix))
            continue;
        const std::wstring path = parentPath + L'\\' + entry.cFileName;
        // Opening it without sharing fails while its process holds it.
        const HANDLE folder = OpenFolderNoFollow(path, 0);
        if (folder == INVALID_HANDLE_VALUE) continue;
        const bool ours = HoldsItsOwnMark(path, folder);
        ::CloseHandle(folder);
        if (!ours) continue;
        EmptyFolder(path);
        if (::RemoveDirectoryW(path.c_str())) ++removed;
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return removed;
}

}  // namespace glyphcaster::platform
