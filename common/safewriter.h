#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// The program's one safe writer, in plain C++ and POSIX so that the resize helpers, which link no
// toolkit, use it too.
//
// A new file is made next to its target and put in place only when every byte is down: the
// earlier file stays as it was until then, a short write on a full disk is an error, and a
// symbolic link at the target is replaced, never written through. Where the system allows it the
// new file has no name at all until it is complete, so a program killed while writing leaves
// nothing behind. It is named ".NAME.part" only for the instant between being complete and being
// renamed over the target; a write killed in that instant leaves that file, and the next write of
// the same target, which knows the name, clears it away (without listing the folder, so a write
// costs the same in a folder of a hundred thousand results).
namespace glyphcaster {

enum class Durability { Synced, Unsynced };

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
    explicit SafeWriter(std::string target);
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;
    ~SafeWriter();

    void Write(const void* data, std::size_t size);
    // Writes what is left of an open file, by the kernel where it can (no copy through this
    // process). Throws WriteError; a failure to read throws it with the reading's error.
    void CopyFrom(int input);
    // Puts the complete file in place. Synced survives a power cut; Unsynced suits working files.
    void Commit(Durability durability);

private:
    void CheckTarget() const;
    bool OpenUnnamed();
    void OpenNamed();
    void NameUnnamed();
    bool LinkUnnamed(const std::string& name);
    std::string TempName(bool fresh) const;
    std::string Folder() const;
    void SyncFolder() const;
    [[noreturn]] void Fail(int error) const;

    std::string target_;
    std::string temp_;  // the file's name while it has one and is not in place yet
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
};

// Replaces the file at path with these bytes through a SafeWriter.
void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability);

// True when an existing file or folder was marked read-only: no write permission bit at all, or
// none for this user. The program honours the mark even when it runs with rights that could
// ignore it.
bool IsMarkedReadOnlyPath(const std::string& path);

}  // namespace glyphcaster
