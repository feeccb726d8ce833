#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include "common/taskpool.h"

// The folder scan: the folders of a tree, level by level, and the files in them that match a
// pattern, with the program's skipping rules. Folders are listed with the system's own calls,
// in case-insensitive name order, so that no name is dropped without a rule saying so.
namespace glyphcaster {

// The longest path the platform takes (PATH_MAX on Linux); longer paths are not entered.
inline constexpr int kPathLimit = 4096;

// True when a name holds a character the scan refuses: a control character, a code point from
// 127 to 159, or "?". A name whose bytes are not valid UTF-8 arrives here holding U+FFFD and
// counts as unsafe too.
bool HasUnsafeCharacters(const QString& name);

// The program's wildcard rules: case-insensitive, "*" any run, "?" one character, and "*.*"
// matches every name, with or without a dot.
bool MatchesPattern(const QString& name, const QString& pattern);

// Why the scan's rules leave an entry of the tree out.
enum class LeftOutBecause {
    UnsafeFolderName,  // a folder whose name holds a control character, "?" or bytes not UTF-8
    SystemFolder,      // a trash or a virtual file system's mount point (hidden + system)
    PathTooLong,       // a folder whose path reaches kPathLimit
    TildeName,         // a file whose name starts with "~" (a draft or temporary file)
    HiddenFile,        // a file whose name starts with "."
    UnopenableName,    // a file whose name is not UTF-8 and cannot be opened by its text
};
// The reason in words, as the command line lists it.
QString DescriptionOf(LeftOutBecause why);

// What a scan hands over: accepted paths, and failures to report under the scan's location.
class ScanSink {
public:
    virtual ~ScanSink() = default;
    virtual void Accept(const QString& path) = 0;
    virtual void AcceptMany(const QStringList& paths) {
        for (const QString& path : paths) Accept(path);
    }
    virtual void Report(int label, const QString& description) = 0;
    virtual bool Cancelled() const { return false; }
    // A folder of the tree that could not be listed, or only in part (no rights, gone, no
    // descriptor left), with the system's error number; the command line tells it, the window
    // does not.
    virtual void Skipped(const QString& folder, int error) {
        Q_UNUSED(folder);
        Q_UNUSED(error);
    }
    // An entry the scan's rules leave out (a folder not entered, a file not listed); the command
    // line counts them, the window does not.
    virtual void LeftOut(const QString& path, LeftOutBecause why) {
        Q_UNUSED(path);
        Q_UNUSED(why);
    }
};

// The names of the files directly in a folder that match the pattern and open as existing
// files, hidden ones included, folders left out.
QStringList GetFolderFiles(const QString& folder, const QString& pattern);

// Extends the collection (each entry a folder path ending in a separator) with the folders
// below its entries, breadth-first by depth. A folder that cannot be listed for lack of rights
// or because it vanished is removed from the collection. Each real folder is entered once, so
// links that point back up the tree end the walk.
void GetSubDirectories2016(QStringList& folders, bool recurse, ScanSink& sink);

// Hands every accepted file of the tree below root to the sink, folder by folder in the
// collection's order, each folder's files in name order.
void ScanFolderTree(const QString& root, const QString& pattern, ScanSink& sink);

// The threads folder scans run on, apart from the toolkit's global pool: the toolkit paints on
// that pool's threads and waits for them, so a long scan there would hold up the window.
TaskPool& ScanThreads();

}  // namespace glyphcaster
