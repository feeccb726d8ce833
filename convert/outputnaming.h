#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <list>
#include <memory>

#include "common/fileops.h"
#include "convert/conversionoptions.h"

namespace glyphcaster {

// The result's file name for a source: its name without the last extension, plus ".txt" (or
// ".html", ".ans" for the other formats). "photo.final.jpg" gives "photo.final.txt"; "README"
// gives ".txt", or "README.txt" when undotted names are kept.
QString OutputFileName(const QString& source, OutputFormat format = OutputFormat::Text,
                       bool keepUndottedNames = false);

// An entry of a picture's folder, as the tree's result names weigh it.
struct FolderEntry {
    QString name;
    bool folder = false;
};

// One folder of pictures as a tree of results (--tree) names their results: from each picture's
// name and the other entries of its folder, and nothing else, so every run, whichever pictures of
// the folder it converts, gives a picture the same name, and no two files of one folder share one.
// - A result is named as anywhere else (IMG_0001.JPG gives IMG_0001.txt) unless another entry of
//   the folder wants that name too: a file of the same name before its extension (IMG_0001.png,
//   or a sidecar IMG_0001.xmp), or a folder named as the result.
// - Those who want one name are named after their whole names instead (IMG_0001.JPG.txt,
//   IMG_0001.png.txt), taken in the order of their names' bytes; one whose whole name is taken
//   already (by a name another entry keeps, or where letter case is ignored, by one differing in
//   letter case alone) adds " (2)", " (3)"...: "X.png.txt", then "x.png (2).txt".
// - Where the results' folder ignores letter case, names are compared without it; folders whose
//   names differ in letter case alone are told apart the same way: "A", then "a (2)".
class TreeFolder {
public:
    TreeFolder(const QList<FolderEntry>& entries, OutputFormat format, bool keepUndottedNames,
               bool ignoreCase);
    QString ResultName(const QString& picture) const;
    QString FolderName(const QString& folder) const;

private:
    QString Compared(const QString& name) const;

    OutputFormat format_;
    bool keepUndottedNames_;
    bool ignoreCase_;
    QSet<QString> contested_;             // result names (as compared) more than one entry wants
    QHash<QString, QString> renamed_;     // by file: the result of a file that wanted one of them
    QHash<QString, QString> folderName_;  // by folder: its name, where it differs from it
};

// What a run knows of the folders it names results after: the listings of the pictures' folders
// (read once each, a few kept while they are in use) and whether a results' folder ignores
// letter case.
class FolderFacts {
public:
    const TreeFolder& Tree(const QString& folder, OutputFormat format, bool keepUndottedNames,
                           bool ignoreCase);
    bool IgnoresCase(const QString& resultsFolder);

private:
    struct Kept {
        QString folder;
        OutputFormat format;
        bool keepUndottedNames;
        bool ignoreCase;
        std::unique_ptr<TreeFolder> tree;
    };
    static constexpr int kKept = 16;
    std::list<Kept> recent_;  // most recent first
    QHash<QString, bool> ignoresCase_;
};

// Where a source's result goes with these choices: the chosen folder (at the source's place below
// the tree base, when there is one, named by TreeResultName), or beside the source (also when
// neither choice is made). Throws Failure for a source outside the tree base. facts keeps what a
// tree needs between calls; without it each call reads it afresh.
ResultPlace OutputPlaceFor(const ConversionOptions& options, const QString& source,
                           FolderFacts* facts = nullptr);
QString OutputPathFor(const ConversionOptions& options, const QString& source);
// Whether a run with these choices lacks its output folder: one that does not exist, unless the
// results go beside their pictures (a run with neither output choice needs it all the same).
bool OutputFolderIsMissing(const ConversionOptions& options);
// The choices for one source of a list: with Keep Folders, the folder its entry was added from
// (a scanned folder; none for a file added on its own, whose own folder it is then) as its tree's
// base, unless the choices name a base already.
ConversionOptions ChoicesForEntry(ConversionOptions choices, const QString& source,
                                  const QString& addedFrom);

// The results of one run. A result written earlier in the run from another source is never
// replaced, nor is a file that holds another picture (by its first bytes: one of the run, one
// still to be read from the list, or any other): the result gets "name (2).txt", then "(3)", and
// so on. The same source always gets
// its own name back, and results of earlier runs are replaced as before. Names differing only in
// letter case count as the same name outside a tree, as they are on the FAT and exFAT sticks
// results go to; in a tree, as the results' folder compares them.
class ResultNames {
public:
    ResultPlace Claim(const ConversionOptions& options, const QString& source);

private:
    // Names (as compared) and sources are kept as 64-bit digests, not as text, so that a run of
    // a million pictures keeps a few dozen bytes for each. Two names of one digest cost at most
    // a needless " (n)"; one result replaced by another source's would take two sources of one
    // name whose digests agree: about one chance in 10^19 for each such pair.
    QHash<quint64, quint64> sourceOf_;  // a name written in this run -> its source
    // For each name wanted by several sources, the first number not yet tried: camera folders
    // that each hold IMG_0001.JPG would otherwise try " (2)", " (3)", ... for every picture.
    QHash<quint64, int> nextNumberOf_;
    // The number each source got for a name, so that it gets the same one back.
    QHash<quint64, int> numberOfSource_;  // (source, name wanted) -> its number
    FolderFacts facts_;
};

}  // namespace glyphcaster
