// Helpers of the Windows platform files.
#include "common/platform/windows/win32.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace glyphcaster::platform::win32 {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call, with no buffer, counts the UTF-16 units. Because the length is passed
    // explicitly, the result holds no terminating null.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(std::size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}

std::wstring LongPath(const std::string& utf8) {
    std::wstring path = Wide(utf8.empty() ? std::string(".") : utf8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    // Asked with no buffer, the call returns the size including the terminating null; the second
    // call returns the length without it, hence the resize. For example, C:/a/b ends as \\?\C:\a\b
    // and //srv/share/x ends as \\?\UNC\srv\share\x.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    // When the full path cannot be had, the converted relative path goes back as it is.
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD got = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(got);
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device: "\\.\NUL"
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
    return L"\\\\?\\" + full;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return ENOTSUP;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
        case ERROR_BAD_PATHNAME:
            return EINVAL;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_IO_DEVICE:
        // Any code not listed above reads as an I/O error.
        default:
            return EIO;
    }
}

int LastErrno() {
    // Also left in errno, for callers that read it the way the C library's functions set it.
    const int error = ErrnoOf(::GetLastError());
    errno = error;
    return error;
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int DescriptorOf(HANDLE handle, int flags) {
    // _O_NOINHERIT keeps the descriptor from passing to started programs. On failure the handle,
    // whose ownership came with the call, is closed here.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_NOINHERIT);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::wstring PathOfHandle(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0) {
            LastErrno();
            return {};
        }
        // On success the call returns the length without the terminating null, which is below the
        // buffer's size. When the buffer is short it returns the size needed with the null, so the
        // loop grows the buffer and asks again. For example, a 300-character path in the first
        // 260-character buffer gives 301, then 300.
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(size);
    }
}

}  // namespace glyphcaster::platform::win32
