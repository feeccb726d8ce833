#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/fileattributes.h"
#include "common/outcome.h"
#include "common/platform/safewriter.h"

// File-system helpers shared by the commands. The testing helpers never fail: they answer false,
// empty or nothing. The writers throw Failure, naming the path and the system's reason.
namespace glyphcaster {

// True when the path's modification time can be read (a file or a folder).
bool FileExists(const QString& path);
// What a path names as a folder: a folder, something else, or nothing that can be examined.
enum class FolderState { Folder, NotAFolder, Unreadable };
FolderState FolderExists(const QString& path);
// True when the path is a regular file, after following links: a folder, a named pipe, a socket
// or a device is no "existing file".
bool IsExistingFile(const QString& path);
// True when an existing file or folder was marked read-only: no write permission bit at all,
// or none for this user. The program honours the mark even when running with rights that
// could ignore it.
bool IsMarkedReadOnly(const QString& path);

// True when path is a regular file modified strictly later than other, a regular file too.
bool IsNewerThan(const QString& path, const QString& other);

// The path a chain of symbolic links ends at (relative links taken from their own folder); the
// path itself when it is no link. The end need not exist.
QString ResolvedLinkTarget(const QString& path);

// The path made absolute on its text alone, from the working folder: "." and ".." parts taken
// away, separators single, no link followed. A name keeps its bytes.
QString AbsolutePathOf(const QString& path);

// Removes a file, read-only or not; never fails and never removes a folder.
void DeleteFileQuietly(const QString& path);
// Copies a regular file over destination. The failure's description is the reason alone ("it is
// not a regular file", "Permission denied"), for the caller to name the file in its own words.
Outcome<void> CopyRegularFile(const QString& source, const QString& destination);

// The whole of a regular file (after following links), opened without waiting on a pipe or a
// device. The failure is the reason alone: "it is not a regular file", or the system's words.
Outcome<QByteArray> ReadRegularFile(const QString& path);
// ReadRegularFile that looks at a file's start before reading it whole: judge gets its first
// startBytes (all of a shorter file) and says why the file is refused (nothing: it is read on),
// and no more than limit bytes are read: a larger file is refused with tooLarge.
Outcome<QByteArray> ReadRegularFileAfterItsStart(
    const QString& path, qint64 startBytes, qint64 limit,
    const std::function<std::optional<QString>(const QByteArray& start)>& judge,
    const QString& tooLarge);
// The first bytes of a regular file, at most `bytes` of them (fewer when it is shorter); the
// failure as ReadRegularFile's.
Outcome<QByteArray> ReadFileStart(const QString& path, qint64 bytes);
// What opening the file at path as ReadRegularFile does finds: why it would fail (nothing when it
// opens), and the file's size in bytes.
struct OpeningCheck {
    std::optional<QString> refusal;
    qint64 size = 0;
};
OpeningCheck CheckOpening(const QString& path);
// Copies source over destination when both sides check out; does nothing otherwise (missing
// source, missing destination folder, blank arguments, wildcards in the source).
void CopyFileChecked(const QString& source, const QString& destination);

// Makes the folder at path where missing, with the folders above it (as mkdir -p does), each
// one made synced into its parent, so that results put in it survive a power cut with it.
// Throws Failure naming the folder that failed.
void MakeFolders(const QString& path);

// Replaces the file with this text, encoded as UTF-8 without a byte-order mark. The new content
// becomes visible only when completely written and synced; on failure the earlier file is left
// as it was and no temporary file stays behind. A symbolic link at the path is replaced, never
// written through.
void WriteTextFile(const QString& text, const QString& path);
void WriteTextFile(const QByteArray& utf8, const QString& path);

// Bytes handed over in pieces, and what hands them over: a result too large to hold whole is
// written piece by piece as it is made.
using ByteSink = std::function<void(const char* data, qsizetype size)>;
using BytesInPieces = std::function<void(const ByteSink& sink)>;
// WriteTextFile for bytes made in pieces, each written as it comes; the same guarantees.
void WriteFileInPieces(const BytesInPieces& produce, const QString& path);

// Where a result goes: a folder taken as the user gave it (links on its way followed: they are
// the user's own), the folders below it a tree of results needs (made as needed, and never
// through a link: a result is made below the folder only), and the file's name.
//
// A result knows its picture (source): it never replaces it (a picture whose result's name is
// the picture itself fails), and the file keeps a note of it, which -u reads.
struct ResultPlace {
    QString folder;  // empty: the working folder
    QStringList below;
    QString name;
    QString source;  // empty: no picture's (nothing checked, nothing noted)

    QString path() const;
    // The folder the file goes into, as path() names it.
    QString FolderPath() const;
    bool operator==(const ResultPlace&) const = default;
};
// True when the file at the place is the place's own picture: the same file, or, where the
// folder ignores letter case, the picture's name in another letter case (a file system reached
// through FUSE gives each spelling a file number of its own).
bool IsItsOwnPicture(const ResultPlace& place);
// WriteFileInPieces at a place: folders below it made as needed.
void WriteFileInPieces(const BytesInPieces& produce, const ResultPlace& place);

// True when the file at the place is a result of its own picture (its note names the picture,
// as the writes above keep it) and newer than the picture: a run that converts only what is new
// leaves that picture out. A result of another picture that now has its name, or one without a
// note (written by an earlier version, or on a file system that keeps no notes), is not.
bool IsUpToDateResult(const ResultPlace& place);

// A result's file in two moments: its bytes written first (beside the other work, or in its
// turn), and put in place later with the others of its group (PlaceTogether), under a name that
// may only be known then, in the folder it was begun in. One dropped before it is placed leaves
// nothing.
class UnplacedFile {
public:
    // Throws Failure naming the path (OutOfSpace on a full disk), as WriteFileInPieces does.
    UnplacedFile(const BytesInPieces& produce, const ResultPlace& place);
    ~UnplacedFile();
    // Another name for it, in the folder it was begun in (however that is reached now). Throws
    // Failure.
    void Retarget(const ResultPlace& place);
    // Gives the file up now, and with it the space it holds: it never gets a name.
    void Drop();
    const ResultPlace& place() const { return place_; }
    qint64 size() const { return size_; }

private:
    friend std::vector<Outcome<void>> PlaceTogether(const std::vector<UnplacedFile*>& files);
    std::unique_ptr<SafeWriter> writer_;
    ResultPlace place_;
    qint64 size_ = 0;
};

// Puts files in place as one group: their data synced together, then each renamed into place in
// the order given, then each of their folders synced once. What a crash leaves at any moment is
// a first part of the group in place, each of those complete. Each file's outcome in turn (a
// failure names its path); a file that failed is dropped.
std::vector<Outcome<void>> PlaceTogether(const std::vector<UnplacedFile*>& files);

// The writer behind WriteTextFile (the safe writer of safewriter.h), for any bytes. Unsynced
// suits working files that need not survive a power cut.
void ReplaceFileContents(const QByteArray& bytes, const QString& path, Durability durability);

}  // namespace glyphcaster
