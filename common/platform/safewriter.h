#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// The program's one safe writer, part of the platform layer's files (here POSIX on Linux), in plain
// C++ so that the resize helpers, which link no toolkit, use it too.
//
// A new file is made next to its target and put in place only when every byte is down: the
// earlier file stays as it was until then, a short write on a full disk is an error, and a
// symbolic link at the target is replaced, never written through. Where the system allows it the
// new file has no name at all until it is complete, so a program killed while writing leaves
// nothing behind; it gets a name only for the instant between being complete and being renamed
// over the target. Elsewhere (FAT sticks, NFS, some FUSE mounts) it has a name for the whole
// write, removed again on every failure.
//
// That name is ".NAME.TAG.glyphcaster-part", TAG unique to the write, so a write never removes or
// replaces anything but its own target and its own file: a user's ".NAME.part" stays, and any
// number of writers of one target, in threads or processes, all succeed, the last rename winning.
// A writer killed while its file has a name leaves that file; the mark says whose it is.
namespace glyphcaster {

enum class Durability { Synced, Unsynced };

// Where the new file comes from: unnamed where the file system allows it, or always named (what
// file systems without unnamed files get; tests ask for it to try that path anywhere).
enum class TempFile { UnnamedWherePossible, Named };

// The end of every name a write gives its file before it is in place.
inline constexpr char kTempMark[] = ".glyphcaster-part";

// A write that failed: the target and the system's error number.
class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& target, int error);
    const std::string& target() const { return target_; }
    int error() const { return error_; }

private:
    std::string target_;
    int error_;
};

class SafeWriter {
public:
    // Throws WriteError when the target cannot take a new file: its folder is missing or marked
    // read-only, the target is a folder, or a regular file marked read-only.
    explicit SafeWriter(std::string target, TempFile kind = TempFile::UnnamedWherePossible);
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;
    ~SafeWriter();

    void Write(const void* data, std::size_t size);
    // Writes what is left of an open file, by the kernel where it can (no copy through this
    // process). Throws WriteError; a failure to read throws it with the reading's error.
    void CopyFrom(int input);
    // Gets what is written so far onto the disk now, so that a later Commit(Synced) has only the
    // name left to put in place: files written ahead of their moment sync side by side.
    void Sync();
    // Another name in the same folder for the file to be put in place at, checked as the first
    // was. Throws WriteError (EXDEV for a name in another folder).
    void Retarget(std::string target);
    // Puts the complete file in place. Synced survives a power cut; Unsynced suits working files.
    void Commit(Durability durability);

private:
    void CheckTarget() const;
    bool OpenUnnamed();
    void OpenNamed();
    void NameUnnamed();
    bool LinkUnnamed(const std::string& name);
    std::string TempName() const;
    std::string Folder() const;
    void SyncFolder() const;
    [[noreturn]] void Fail(int error) const;

    static constexpr std::size_t kNameLimit = 255;

    std::string target_;
    TempFile temp_kind_;
    std::string temp_;  // the file's name while it has one and is not in place yet
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
    bool synced_ = false;  // nothing written since the last Sync
};

// Replaces the file at path with these bytes through a SafeWriter.
void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability);

}  // namespace glyphcaster
