#pragma once

// Files, folders and links as plain functions over the system's calls (here POSIX on Linux), in
// plain C++ so that the resize helpers, which link no toolkit, use them too. A port implements
// this file (and safewriter.cpp beside it) for its own system; docs/PORTING.md says how.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphcaster::platform {

// What the system says of a path.
struct PathFacts {
    bool folder = false;
    bool regularFile = false;
    bool link = false;        // only when links are not followed
    bool noWriteBits = true;  // no write permission bit at all
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
};
enum class Links { Followed, NotFollowed };
// Nothing when the path cannot be examined; errno then says why.
std::optional<PathFacts> FactsOf(const char* path, Links links = Links::Followed);

// The same for a name in a folder held open (see HeldFolder); "." is the folder itself.
std::optional<PathFacts> FactsAt(int folderFd, const char* name, Links links = Links::Followed);

// True when the path is marked read-only: no write permission bit at all, or none for this user.
bool IsMarkedReadOnly(const char* path, const PathFacts& facts);
bool IsMarkedReadOnly(const char* path);
// Why a name in a folder held open cannot take writes: 0 when it can, EACCES when it is marked
// read-only, EROFS when its file system is mounted read-only.
int WriteRefusalAt(int folderFd, const char* name, const PathFacts& facts);

// Whether the file system of the folder compares names without regard to letter case (FAT,
// exFAT, NTFS, SMB shares, folders marked case-folding), where "Photo.txt" is the file
// "photo.txt" is. False when it cannot be told.
bool FolderIgnoresCase(const char* path);

// What a symbolic link holds; nothing when the path is no link.
std::optional<std::string> LinkTarget(const char* path);
// The path with every link and "." or ".." resolved; nothing when some part does not exist.
std::optional<std::string> RealPathOf(const char* path);
// The working folder's path; empty when the system cannot say.
std::string CurrentFolder();
// Removes a file (never a folder); a failure is ignored.
void RemoveFile(const char* path);

// The error of an opening that found something other than a regular file.
constexpr int kNotARegularFile = -1;

struct OpenedFile {
    int fd = -1;    // open for reading; the caller closes it with CloseFile
    int error = 0;  // when fd is -1: the system's error number, or kNotARegularFile
    std::int64_t size = 0;
};
// Opens a file for reading only when it is a regular file (after following links). Opening
// never waits: a named pipe would block an ordinary open until a writer comes, and a device
// could be endless.
OpenedFile OpenRegularFile(const char* path);
void CloseFile(int fd);
// The whole of a regular file; false when it cannot be opened or read to its end.
bool ReadWholeRegularFile(const char* path, std::vector<std::uint8_t>& bytes);

}  // namespace glyphcaster::platform
