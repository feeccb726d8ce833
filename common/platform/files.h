#pragma once

// Files, folders and links as plain functions over the system's calls (here POSIX on Linux), in
// plain C++ so that the resize helpers, which link no toolkit, use them too. A port implements
// this file (and safewriter.cpp beside it) for its own system; docs/PORTING.md says how.
#include <cstdint>
#include <memory>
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
// "photo.txt" is. A file system the system does not name as one or the other (one reached
// through FUSE, say) is asked by a name of the folder spelled in the other case, or by a file
// made for the question; true where that cannot tell.
bool FolderIgnoresCase(const char* path);

// What a symbolic link holds; nothing when the path is no link.
std::optional<std::string> LinkTarget(const char* path);
// The path with every link and "." or ".." resolved; nothing when some part does not exist.
std::optional<std::string> RealPathOf(const char* path);
// The working folder's path; empty when the system cannot say.
std::string CurrentFolder();
// Removes a file (never a folder); a failure is ignored.
void RemoveFile(const char* path);

// A short text kept with a file beside its content (an extended attribute in the user's
// namespace, "user." + name). Setting it is false where the file system keeps none (FAT, exFAT,
// some network shares); reading it gives nothing where the file has none (links followed).
bool SetNote(int fd, const std::string& name, const std::string& value);
std::optional<std::string> NoteOf(const char* path, const std::string& name);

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

// The program's standard input.
inline constexpr int kStandardInput = 0;
// What an open file (a pipe, a terminal) has now, at most size bytes: the count read, 0 at its
// end, or -1 on an error, whose number it keeps in error. With wait it waits until the file has
// something, or fails with EINTR as soon as wakeUp (a descriptor, -1 for none) has something
// first (a stop request's pipe: no signal can slip in between a check and the wait); without,
// it reads only what is there already and fails with EAGAIN when nothing is.
long ReadSome(int fd, void* buffer, std::size_t size, bool wait, int wakeUp, int& error);

// A folder of this process's own for its working files: made with a fresh name and for its owner
// alone, and marked as in use (a lock the system drops when the process ends, however it ends),
// so that a later start can tell a folder left by a process that died from one in use. Made, it
// holds a mark naming its own identity on its file system (kWorkingFolderMark), which no folder
// of the user's has, not even a copy of one of these: only what the program made is removed.
class WorkingFolder {
public:
    // Makes "<parent>/<prefix>XXXXXX", X a letter or digit. Nothing, with errno, when it cannot
    // be made.
    static std::unique_ptr<WorkingFolder> Make(const std::string& parent,
                                               const std::string& prefix);
    // Removes the folder with everything in it.
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    WorkingFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_;
};

// The system's own words for why the last call that failed on this thread failed (errno's
// message): what a report of a working folder that could not be made says.
std::string LastFailureText();

// The file inside a working folder that says the program made it.
inline constexpr char kWorkingFolderMark[] = ".glyphcaster-working-folder";

// Removes the folders "<parent>/<prefix>XXXXXX" that processes of this user left when they died:
// folders of this user's own (not links), named as WorkingFolder names them, holding the mark it
// wrote for that very folder, and that no living process marks as in use. Anything else is left
// alone, whatever its name. Never follows a link inside them. Returns how many were removed.
int RemoveAbandonedWorkingFolders(const std::string& parent, const std::string& prefix);

}  // namespace glyphcaster::platform
