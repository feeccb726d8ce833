#pragma once

#include <cstdint>

// Opening a file to read it, in plain C++ and POSIX so that the resize helpers, which link no
// toolkit, use it too.
namespace glyphcaster {

// The error of an opening that found something other than a regular file.
constexpr int kNotARegularFile = -1;

struct OpenedFile {
    int fd = -1;    // open for reading; the caller closes it
    int error = 0;  // when fd is -1: the system's error number, or kNotARegularFile
    std::int64_t size = 0;
};

// Opens a file for reading only when it is a regular file (after following links). Opening
// never waits: a named pipe would block an ordinary open until a writer comes, and a device
// could be endless.
OpenedFile OpenRegularFile(const char* path);

}  // namespace glyphcaster
