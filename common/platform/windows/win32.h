#pragma once

// What the Windows platform files share: UTF-8 and UTF-16 paths, the system's error codes as the
// error numbers the platform layer's callers know, and the C library's descriptors over handles.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace glyphcaster::platform::win32 {

// UTF-8 (the program's own paths and texts) to UTF-16 (the system's), and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// A path the system takes in full: absolute, with backslashes, and with the "\\?\" prefix so that
// names longer than MAX_PATH and names ending in a dot or a space are taken as they are.
std::wstring LongPath(const std::string& utf8);

// The error number (ENOENT, EACCES, ...) of a system error code.
int ErrnoOf(DWORD error);
// GetLastError() as an error number, also left in errno.
int LastErrno();

// The handle of a C library descriptor, and a descriptor taking over a handle (closing the
// descriptor closes the handle); -1 with errno when none could be made.
HANDLE HandleOf(int fd);
int DescriptorOf(HANDLE handle, int flags);

// The full path of what a handle has open, in the "\\?\" form; empty with errno on failure.
std::wstring PathOfHandle(HANDLE handle);

// The full path of a name in a folder held open (a descriptor); "." is the folder itself. Empty
// with errno when the folder's path cannot be had.
std::wstring PathInFolder(int folderFd, const char* name);

// One argument as a command line carries it: quoted where it has spaces, tabs or quotes, with
// the backslashes before a quote doubled, so that the started program reads it back exactly.
std::wstring QuotedForCommandLine(const std::wstring& argument);

}  // namespace glyphcaster::platform::win32
