// The folder scan: a tree's folders level by level and their files that match a pattern.
#include "filelist/folderscan.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/platform/folders.h"
#include "common/platform/systemfolders.h"

namespace glyphcaster {

namespace {
// Attribute totals of folders the scan does not enter: hidden + system + directory, with or
// without a reparse point.
constexpr quint32 kProtectedFolder = kAttrHidden | kAttrSystem | kAttrDirectory;
constexpr quint32 kProtectedLinkedFolder = kProtectedFolder | kAttrReparsePoint;
// The attribute total of a file the scan does not list.
constexpr quint32 kHiddenArchiveFile = kAttrHidden | kAttrArchive;

// Labels of the folder walk's statements, as its reports name them.
enum Label { kExamineFolder = 104, kCollectFolder = 116 };

using platform::FolderIdentity;

// The real folders a walk has entered, shared by the levels of one scan, and the files each
// listing found, so a scan reads every folder once.
struct WalkState {
    QSet<FolderIdentity> entered;
    QHash<QString, QStringList> filesByFolder;
};

std::optional<FolderIdentity> IdentityOf(const QString& folder) {
    return platform::IdentityOfFolder(NativePath(folder));
}

bool IsRootFolder(const QString& folder) {
    return CollapseSeparators(folder) == QString(kSeparator);
}

// Whether the walk enters a folder, and when its rules leave an existing folder out, why.
struct Examined {
    bool enter = false;
    std::optional<LeftOutBecause> leftOut;
};

// An existing folder that the walk may enter: a drive's root, or any folder whose attribute
// total marks it neither protected nor a protected link.
Examined ExamineFolder(const QString& folder) {
    const std::optional<quint32> attributes = FileAttributesOf(folder);
    if (!attributes || (*attributes & kAttrDirectory) == 0) return {};
    if (IsRootFolder(folder) ||
        (*attributes != kProtectedFolder && *attributes != kProtectedLinkedFolder))
        return {true, std::nullopt};
    return {false, LeftOutBecause::SystemFolder};
}

bool IsFolderToEnter(const QString& folder) {
    return ExamineFolder(folder).enter;
}

QString WithoutTrailingSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) && folder.size() > 1 ? folder.chopped(1) : folder;
}

char16_t Folded(QChar c) {
    const char16_t code = c.unicode();
    if (code < 128) return code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code;
    return c.toCaseFolded().unicode();
}

// Case-insensitive name order, ties broken by the exact text so the order never depends on the
// order the folder was read in. Names are mostly ASCII, which is folded without a table.
bool LessInListingOrder(const QString& a, const QString& b) {
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = Folded(a.at(i)), y = Folded(b.at(i));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

struct Subfolder {
    QString name;
    FolderIdentity identity;
};

struct Listing {
    QList<Subfolder> folders;
    QStringList files;  // regular files (links to them included)
    int error = 0;      // errno of a listing that failed
};

// A folder's subfolders (links to folders included) and regular files (links to them included),
// each in listing order.
Listing ListFolder(const QString& folder) {
    const platform::FolderEntries entries = platform::ReadFolderEntries(NativePath(folder));
    Listing listing;
    listing.error = entries.error;
    for (const platform::FolderEntries::Subfolder& subfolder : entries.folders)
        listing.folders.append({PathFromNative(subfolder.name), subfolder.identity});
    for (const QByteArray& file : entries.files) listing.files << PathFromNative(file);
    std::sort(
        listing.folders.begin(), listing.folders.end(),
        [](const Subfolder& a, const Subfolder& b) { return LessInListingOrder(a.name, b.name); });
    std::sort(listing.files.begin(), listing.files.end(), LessInListingOrder);
    return listing;
}

QString WithTrailingSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

bool SubfolderNameAccepted(const QString& name) {
    return name.size() < kPathLimit && !HasUnsafeCharacters(name) && !name.contains(u'?') &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Adds the subfolders of D's listing to found. Returns false when the listing failed for lack of
// rights or because the folder is gone.
bool CollectSubfolders(const QString& folder, const Listing& listing, QStringList& found,
                       WalkState& walk, ScanSink& sink) {
    walk.filesByFolder.insert(folder, listing.files);
    for (const Subfolder& subfolder : listing.folders) {
        if (!SubfolderNameAccepted(subfolder.name)) {
            sink.LeftOut(folder + subfolder.name, LeftOutBecause::UnsafeFolderName);
            continue;
        }
        if (walk.entered.contains(subfolder.identity)) continue;  // seen through another link
        walk.entered.insert(subfolder.identity);
        found << folder + subfolder.name + kSeparator;
    }
    return !platform::IsGoneOrForbidden(listing.error);
}

void WalkLevel(QStringList& folders, bool recurse, ScanSink& sink, WalkState& walk) {
    QStringList toEnter;
    for (const QString& folder : folders) {
        if (sink.Cancelled()) return;
        const Outcome<Examined> examined = Attempt([&] {
            return folder.size() < kPathLimit ? ExamineFolder(folder)
                                              : Examined{false, LeftOutBecause::PathTooLong};
        });
        if (!examined) sink.Report(kExamineFolder, examined.failure());
        if (examined && examined.value().enter) toEnter << folder;
        if (examined && examined.value().leftOut)
            sink.LeftOut(WithoutTrailingSeparator(folder), *examined.value().leftOut);
    }
    // The folders of one level are read side by side on the machine's cores; their listings are
    // then taken in the level's order, so the result is the same as reading them one by one.
    QList<Listing> listings(toEnter.size());
    RunForEach(ScanThreads(), int(toEnter.size()),
               [&](int i) { listings[i] = ListFolder(toEnter.at(i)); });
    QStringList found;
    for (qsizetype i = 0; i < toEnter.size(); ++i) {
        const int error = listings.at(i).error;
        if (!CollectSubfolders(toEnter.at(i), listings.at(i), found, walk, sink)) {
            folders.removeOne(toEnter.at(i));
            sink.Skipped(toEnter.at(i), error);
        } else if (error != 0) {
            // Listed in part, or not at all (no descriptor left, an I/O error): kept with what
            // was found, and said.
            sink.Skipped(toEnter.at(i), error);
        }
    }
    if (recurse && !found.isEmpty()) WalkLevel(found, true, sink, walk);
    for (const QString& folder : found) {
        const Outcome<bool> enter = Attempt([&] { return IsFolderToEnter(folder); });
        if (!enter) sink.Report(kCollectFolder, enter.failure());
        if (enter && enter.value()) folders << folder;
    }
}

// A simple matcher for "*" and "?" on case-folded texts.
bool GlobMatch(QStringView name, QStringView pattern) {
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}
}  // namespace

QString DescriptionOf(LeftOutBecause why) {
    switch (why) {
        case LeftOutBecause::UnsafeFolderName:
            return QStringLiteral(
                "a folder whose name holds a control character, '?' or "
                "bytes that are not UTF-8 is not entered");
        case LeftOutBecause::SystemFolder:
            return QStringLiteral("a trash or a virtual file system's folder is not entered");
        case LeftOutBecause::PathTooLong:
            return QStringLiteral("a folder whose path is %1 characters or longer is not entered")
                .arg(kPathLimit);
        case LeftOutBecause::TildeName:
            return QStringLiteral(
                "a name starting with '~' (a draft or temporary file) is "
                "left out");
        case LeftOutBecause::HiddenFile:
            return QStringLiteral("a hidden file (%1) is left out").arg(platform::HiddenNameRule());
        case LeftOutBecause::UnopenableName:
            return QStringLiteral("a name that is not UTF-8 and cannot be opened is left out");
    }
    return {};
}

bool HasUnsafeCharacters(const QString& name) {
    const QList<uint> codePoints = name.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return c < 32 || (c > 126 && c < 160) || c == u'?' || c == 0xFFFD;
    });
}

namespace {
bool MatchesEveryName(const QString& pattern) {
    return pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
}
}  // namespace

bool MatchesPattern(const QString& name, const QString& pattern) {
    return MatchesEveryName(pattern) || GlobMatch(name.toCaseFolded(), pattern.toCaseFolded());
}

namespace {
QStringList MatchingFiles(const QString& base, const QStringList& files, const QString& pattern,
                          ScanSink* sink = nullptr) {
    const QString foldedPattern = pattern.toCaseFolded();
    const bool everything = MatchesEveryName(pattern);
    QStringList names;
    for (const QString& name : files) {
        if (!everything && !GlobMatch(name.toCaseFolded(), foldedPattern)) continue;
        // A name that does not survive decoding (bytes that are not UTF-8) cannot be opened by it.
        if (name.contains(QChar::ReplacementCharacter) && !IsExistingFile(base + name)) {
            if (sink) sink->LeftOut(base + name, LeftOutBecause::UnopenableName);
            continue;
        }
        names << name;
    }
    return names;
}

void GetSubDirectories(QStringList& folders, bool recurse, ScanSink& sink, WalkState& walk) {
    for (const QString& folder : folders)
        if (const std::optional<FolderIdentity> identity = IdentityOf(folder))
            walk.entered.insert(*identity);
    WalkLevel(folders, recurse, sink, walk);
}
}  // namespace

QStringList GetFolderFiles(const QString& folder, const QString& pattern) {
    const QString base = WithTrailingSeparator(folder);
    return MatchingFiles(base, ListFolder(base).files, pattern);
}

void GetSubDirectories2016(QStringList& folders, bool recurse, ScanSink& sink) {
    WalkState walk;
    GetSubDirectories(folders, recurse, sink, walk);
}

TaskPool& ScanThreads() {
    // The scan itself and the folders it reads side by side.
    static TaskPool threads(QThread::idealThreadCount() + 1);
    return threads;
}

void ScanFolderTree(const QString& root, const QString& pattern, ScanSink& sink) {
    QStringList folders = {root + kSeparator};
    WalkState walk;
    GetSubDirectories(folders, true, sink, walk);
    for (const QString& entry : folders) {
        if (sink.Cancelled()) return;
        const QString folder = entry.chopped(1);
        // Folders the walk entered were read already; the others are read now.
        const auto listed = walk.filesByFolder.constFind(entry);
        const QStringList names =
            listed != walk.filesByFolder.cend()
                ? MatchingFiles(entry, *listed, pattern, &sink)
                : MatchingFiles(entry, ListFolder(entry).files, pattern, &sink);
        // A name holds no separator, so only the folder part can hold doubled ones.
        const QString prefix = CollapseSeparators(entry);
        QStringList accepted;
        accepted.reserve(names.size());
        for (const QString& name : names) {
            if (name.startsWith(u'~')) {
                sink.LeftOut(prefix + name, LeftOutBecause::TildeName);
                continue;
            }
            // Each name was found to be an existing file as its folder was read. Only a hidden
            // name can make the total hidden + archive.
            if (platform::IsHiddenName(name) &&
                FileAttributesOf(entry + name) == kHiddenArchiveFile) {
                sink.LeftOut(prefix + name, LeftOutBecause::HiddenFile);
                continue;
            }
            QString path;
            path.reserve(prefix.size() + name.size());
            accepted << path.append(prefix).append(name);  // the prefix ends in the separator
        }
        sink.AcceptMany(accepted);
    }
}

}  // namespace glyphcaster
