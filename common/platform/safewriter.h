#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
//
// Every step after the folder is found works on the folder held open, never on its path again: a
// link put in the path meanwhile changes nothing.
namespace glyphcaster {

enum class Durability { Synced, Unsynced };

// Where the new file comes from: unnamed where the file system allows it, or always named (what
// file systems without unnamed files get; tests ask for it to try that path anywhere).
enum class TempFile { UnnamedWherePossible, Named };

// The end of every name a write gives its file before it is in place.
inline constexpr char kTempMark[] = ".glyphcaster-part";

// A write that failed: the target, the system's error number, and the reason in words (the
// system's own words for the number, unless a reason of the program's is given).
class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& target, int error);
    WriteError(const std::string& target, int error, const std::string& reason);
    const std::string& target() const { return target_; }
    int error() const { return error_; }
    const std::string& reason() const { return reason_; }

private:
    std::string target_;
    int error_;
    std::string reason_;
};

// A folder held open for writing into. Its path serves only to name it in messages.
class HeldFolder {
public:
    // Opens the folder at path, following links (the path is the user's choice). Throws
    // WriteError.
    static std::shared_ptr<const HeldFolder> Open(const std::string& path);
    // The same, the folder and those above it made first where missing (as mkdir -p makes
    // them), each one made synced into its parent. Throws WriteError naming the folder that
    // failed.
    static std::shared_ptr<const HeldFolder> OpenMadeAsNeeded(const std::string& path);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    // The folder at these parts below this one, each made where missing. None of them may be a
    // link: results and their folders are made below this folder only, so a link there (made
    // before or during the run) is refused with ELOOP, naming it. Throws WriteError.
    std::shared_ptr<const HeldFolder> MakeBelow(const std::vector<std::string>& parts) const;

    int fd() const { return fd_; }
    // The path, ending in a separator ("" for the working folder).
    const std::string& path() const { return path_; }
    // The same folder, whatever path or link it was reached by.
    bool SameAs(const HeldFolder& other) const;

private:
    HeldFolder(int fd, std::string path);
    int fd_;
    std::string path_;
};

class SafeWriter {
public:
    // Throws WriteError when the target cannot take a new file: its folder is missing or marked
    // read-only (or on a file system mounted read-only: EROFS), the target is a folder, or a
    // regular file marked read-only.
    explicit SafeWriter(std::string target, TempFile kind = TempFile::UnnamedWherePossible);
    // The same for the file name in a folder already held.
    SafeWriter(std::shared_ptr<const HeldFolder> folder, std::string name,
               TempFile kind = TempFile::UnnamedWherePossible);
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;
    ~SafeWriter();

    void Write(const void* data, std::size_t size);
    // Writes what is left of an open file, by the kernel where it can (no copy through this
    // process). Throws WriteError; a failure to read throws it with the reading's error.
    void CopyFrom(int input);
    // Keeps a short note with the file (platform::SetNote); where the file system keeps none the
    // file has none.
    void Note(const std::string& name, const std::string& value);
    // Gets what is written so far onto the disk now, so that a later Commit(Synced) has only the
    // name left to put in place: files written ahead of their moment sync side by side.
    void Sync();
    // Starts getting what is written so far onto the disk, without waiting for it: a later sync
    // (of the file, or of its group) then finds most of it done, the disk having worked while the
    // program went on.
    void StartWriteback();
    // Another name for the file to be put in place at, in the same folder (however it is reached),
    // checked as the first was. Throws WriteError (EXDEV for a name in another folder).
    void Retarget(std::string target);
    void Retarget(std::shared_ptr<const HeldFolder> folder, std::string name);
    // Puts the complete file in place. Synced survives a power cut; Unsynced suits working files.
    void Commit(Durability durability);
    // Commit in two steps, for results put in place in groups: Place renames the file (synced
    // already, or not, as the caller arranged) and leaves the folder's sync to SyncFolder, which
    // throws WriteError when it fails: the name, in place, may not survive a power cut.
    void Place();
    void SyncFolder() const;
    // Gets the data of several written files onto the disk, for files put in place in groups.
    // On a local file system one sync of the whole file system does it: one flush of the disk's
    // cache for the group, where a sync per file costs one each, each file then asked for its
    // own error. Elsewhere, and to find the file a failed sync concerns, each file is synced on
    // its own. Each file's error number in turn, 0 for a file now synced.
    static std::vector<int> SyncTogether(const std::vector<SafeWriter*>& files);

    const std::string& target() const { return target_; }
    const HeldFolder& folder() const { return *folder_; }
    // The written file, open, for a caller that syncs several at once.
    int fd() const { return fd_; }

private:
    void CheckTarget() const;
    bool OpenUnnamed();
    void OpenNamed();
    void NameUnnamed();
    bool LinkUnnamed(const std::string& name);
    std::string TempName() const;
    [[noreturn]] void Fail(int error) const;

    static constexpr std::size_t kNameLimit = 255;

    std::shared_ptr<const HeldFolder> folder_;
    std::string name_;    // in the folder
    std::string target_;  // the folder's path and the name, for messages
    TempFile temp_kind_;
    std::string temp_;  // the file's name in the folder while it has one and is not in place yet
    int fd_ = -1;
    bool unnamed_ = false;
    bool committed_ = false;
    bool synced_ = false;  // nothing written since the last Sync
};

// Replaces the file at path with these bytes through a SafeWriter.
void ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      Durability durability);

}  // namespace glyphcaster
