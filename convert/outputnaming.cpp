// Where a picture's result goes and what it is called, and the names a run has given out.
#include "convert/outputnaming.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/files.h"
#include "common/platform/folders.h"
#include "convert/formats.h"
#include "convert/pictureloader.h"

namespace glyphcaster {

namespace {
QString ExtensionFor(OutputFormat format) {
    return QLatin1String(FactsOf(format).extension);
}

// The parts of the folder's place below base ({"a", "b"}), none for base itself. A folder outside
// base has no place there: refused, never written outside the output folder. Worked out on the
// paths' text, so a folder's name keeps its bytes.
QStringList PlaceBelow(const QString& base, const QString& folder) {
    const QStringList baseParts = AbsolutePathOf(base).split(kSeparator, Qt::SkipEmptyParts);
    const QStringList parts = AbsolutePathOf(folder.isEmpty() ? QStringLiteral(".") : folder)
                                  .split(kSeparator, Qt::SkipEmptyParts);
    if (parts.size() < baseParts.size() || parts.mid(0, baseParts.size()) != baseParts)
        throw Failure(QStringLiteral("it is not inside the --tree folder \"%1\"").arg(base));
    return parts.mid(baseParts.size());
}

// The bytes' order, which a folder's names are ranked by.
bool ByBytes(const QString& one, const QString& other) {
    return NativePath(one) < NativePath(other);
}

QList<FolderEntry> EntriesOfFolder(const QString& folder) {
    const platform::FolderEntries listed =
        platform::ReadFolderEntries(NativePath(folder.isEmpty() ? QStringLiteral(".") : folder));
    QList<FolderEntry> entries;
    entries.reserve(listed.files.size() + listed.folders.size());
    for (const QByteArray& file : listed.files) entries.append({PathFromNative(file), false});
    for (const auto& subfolder : listed.folders)
        entries.append({PathFromNative(subfolder.name), true});
    return entries;
}
}  // namespace

QString OutputFileName(const QString& source, OutputFormat format, bool keepUndottedNames) {
    const QStringList pieces = FileNameOf(source).split(u'.');
    if (keepUndottedNames && pieces.size() == 1) return pieces.first() + ExtensionFor(format);
    QString name;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) name += pieces.at(i) + u'.';
    name.chop(1);
    return name + ExtensionFor(format);
}

TreeFolder::TreeFolder(const QList<FolderEntry>& entries, OutputFormat format,
                       bool keepUndottedNames, bool ignoreCase)
    : format_(format), keepUndottedNames_(keepUndottedNames), ignoreCase_(ignoreCase) {
    // The names wanted, and every name that stays someone's own.
    QHash<QString, int> wanted;
    QStringList files, folders;
    for (const FolderEntry& entry : entries) {
        ++wanted[Compared(entry.folder ? entry.name
                                       : OutputFileName(entry.name, format, keepUndottedNames))];
        (entry.folder ? folders : files) << entry.name;
    }
    QSet<QString> taken;
    for (auto want = wanted.cbegin(); want != wanted.cend(); ++want)
        (want.value() > 1 ? contested_ : taken).insert(want.key());
    for (const QString& folder : folders) taken.insert(Compared(folder));
    // Those that wanted one name, in the order of their bytes, each the first free name after
    // its whole one.
    std::sort(files.begin(), files.end(), ByBytes);
    const QString extension = ExtensionFor(format);
    for (const QString& file : std::as_const(files)) {
        if (!contested_.contains(Compared(OutputFileName(file, format, keepUndottedNames))))
            continue;
        QString name = file + extension;
        for (int n = 2; taken.contains(Compared(name)); ++n)
            name = QStringLiteral("%1 (%2)").arg(file).arg(n) + extension;
        taken.insert(Compared(name));
        renamed_.insert(file, name);
    }
    // Folders differing in letter case alone, likewise.
    if (!ignoreCase) return;
    std::sort(folders.begin(), folders.end(), ByBytes);
    QSet<QString> folderNames;
    for (const QString& folder : std::as_const(folders)) {
        QString name = folder;
        for (int n = 2; folderNames.contains(Compared(name)); ++n)
            name = QStringLiteral("%1 (%2)").arg(folder).arg(n);
        folderNames.insert(Compared(name));
        if (name != folder) folderName_.insert(folder, name);
    }
}

QString TreeFolder::Compared(const QString& name) const {
    return ignoreCase_ ? name.toCaseFolded() : name;
}

QString TreeFolder::ResultName(const QString& picture) const {
    const QString plain = OutputFileName(picture, format_, keepUndottedNames_);
    if (!contested_.contains(Compared(plain))) return plain;
    // A file that came after the folder was read: after its whole name all the same.
    return renamed_.value(picture, picture + ExtensionFor(format_));
}

QString TreeFolder::FolderName(const QString& folder) const {
    return folderName_.value(folder, folder);
}

const TreeFolder& FolderFacts::Tree(const QString& folder, OutputFormat format,
                                    bool keepUndottedNames, bool ignoreCase) {
    for (auto kept = recent_.begin(); kept != recent_.end(); ++kept) {
        if (kept->folder == folder && kept->format == format &&
            kept->keepUndottedNames == keepUndottedNames && kept->ignoreCase == ignoreCase) {
            recent_.splice(recent_.begin(), recent_, kept);
            return *recent_.front().tree;
        }
    }
    recent_.push_front({folder, format, keepUndottedNames, ignoreCase,
                        std::make_unique<TreeFolder>(EntriesOfFolder(folder), format,
                                                     keepUndottedNames, ignoreCase)});
    if (recent_.size() > kKept) recent_.pop_back();
    return *recent_.front().tree;
}

bool FolderFacts::IgnoresCase(const QString& resultsFolder) {
    const auto known = ignoresCase_.constFind(resultsFolder);
    if (known != ignoresCase_.cend()) return *known;
    const bool ignores = platform::FolderIgnoresCase(
        NativePath(resultsFolder.isEmpty() ? QStringLiteral(".") : resultsFolder).constData());
    ignoresCase_.insert(resultsFolder, ignores);
    return ignores;
}

ResultPlace OutputPlaceFor(const ConversionOptions& options, const QString& source,
                           FolderFacts* facts) {
    // A source named without a folder (as a shell passes "photo.jpg") lies in the working
    // folder: its result goes there too, not into the root folder a leading separator names.
    const QString folder = FolderOf(source);
    switch (options.output) {
        case OutputChoice::Folder: {
            if (options.treeBase.isEmpty())
                return {options.outputFolder,
                        {},
                        OutputFileName(source, options.format, options.keepUndottedNames),
                        source};
            FolderFacts ownFacts;
            FolderFacts& known = facts ? *facts : ownFacts;
            const bool ignoreCase = known.IgnoresCase(options.outputFolder);
            const QStringList parts = PlaceBelow(options.treeBase, folder);
            // Where letter case is ignored, each folder part is named among its own siblings.
            QStringList below = parts;
            QString at = WithoutTrailingSeparators(options.treeBase);
            for (qsizetype i = 0; ignoreCase && i < parts.size(); ++i) {
                below[i] = known.Tree(at, options.format, options.keepUndottedNames, ignoreCase)
                               .FolderName(parts[i]);
                at += kSeparator + parts[i];
            }
            const QString name =
                known.Tree(folder, options.format, options.keepUndottedNames, ignoreCase)
                    .ResultName(FileNameOf(source));
            return {options.outputFolder, below, name, source};
        }
        case OutputChoice::BesideSource:
            return {folder,
                    {},
                    OutputFileName(source, options.format, options.keepUndottedNames),
                    source};
        case OutputChoice::Neither:
            break;
    }
    return {folder, {}, StripExtension(FileNameOf(source)) + ExtensionFor(options.format), source};
}

bool OutputFolderIsMissing(const ConversionOptions& options) {
    return options.output != OutputChoice::BesideSource &&
           FolderExists(options.outputFolder) != FolderState::Folder;
}

ConversionOptions ChoicesForEntry(ConversionOptions choices, const QString& source,
                                  const QString& addedFrom) {
    if (choices.keepFolders && choices.treeBase.isEmpty())
        choices.treeBase = addedFrom.isEmpty() ? FolderOf(source) : addedFrom;
    return choices;
}

QString OutputPathFor(const ConversionOptions& options, const QString& source) {
    return OutputPlaceFor(options, source).path();
}

namespace {
// A name or a source as ResultNames keeps it: a 64-bit digest.
quint64 DigestOf(QStringView text) {
    return quint64(qHash(text, size_t(0x9E3779B97F4A7C15ull)));
}

// What ResultNames keeps as the source of a name that holds another picture.
constexpr quint64 kAPicture = 0;

// Whether the file at the place is a picture other than the place's own: one of the run, one still
// to be read from the list, or any other. No result replaces it.
bool HoldsAnotherPicture(const ResultPlace& place) {
    const Outcome<QByteArray> start = ReadFileStart(place.path(), kPictureSignatureBytes);
    return start && BeginsAsAPicture(start.value()) && !IsItsOwnPicture(place);
}
}  // namespace

ResultPlace ResultNames::Claim(const ConversionOptions& options, const QString& source) {
    ResultPlace place = OutputPlaceFor(options, source, &facts_);
    // Names are compared without regard to letter case outside a tree: on a FAT stick
    // "Photo.txt" is the file "photo.txt" is.
    const bool ignoreCase = options.treeBase.isEmpty() || facts_.IgnoresCase(options.outputFolder);
    auto compared = [ignoreCase](const ResultPlace& candidate) {
        const QString path = candidate.path();
        return DigestOf(ignoreCase ? path.toCaseFolded() : path);
    };
    const quint64 wanted = compared(place);
    const quint64 from = DigestOf(source);
    // A name no earlier result of the run took is free unless it holds another picture; that
    // one's name is kept as taken for the rest of the run.
    auto takenByAPicture = [this](const ResultPlace& candidate, quint64 name) {
        if (!HoldsAnotherPicture(candidate)) return false;
        sourceOf_.insert(name, kAPicture);
        return true;
    };
    const std::optional<quint64> claimed =
        sourceOf_.contains(wanted) ? std::optional<quint64>(sourceOf_.value(wanted)) : std::nullopt;
    // A picture whose result's name is its own file keeps that name, which its writing refuses
    // with the reason.
    const bool itself = claimed && *claimed == kAPicture && IsItsOwnPicture(place);
    if (claimed ? *claimed == from || itself : !takenByAPicture(place, wanted)) {
        sourceOf_.insert(wanted, from);
        return place;
    }
    const QString stem = StripExtension(place.name);
    const QString extension = place.name.mid(stem.size());
    auto numbered = [&](int n) {
        ResultPlace other = place;
        other.name = stem + QStringLiteral(" (%1)").arg(n) + extension;
        return other;
    };
    const quint64 ownKey = DigestOf(source + QChar(0) + QString::number(wanted));
    if (const auto own = numberOfSource_.constFind(ownKey); own != numberOfSource_.cend()) {
        const ResultPlace again = numbered(*own);
        if (sourceOf_.value(compared(again)) == from) return again;
    }
    // Every number below the next one was claimed earlier in the run and claims are kept, so
    // the search starts there: the names given are those a search from " (2)" gives.
    int& next = nextNumberOf_[wanted];
    for (int n = qMax(2, next);; ++n) {
        const ResultPlace candidate = numbered(n);
        const quint64 name = compared(candidate);
        if (!sourceOf_.contains(name) && !takenByAPicture(candidate, name)) {
            sourceOf_.insert(name, from);
            numberOfSource_.insert(ownKey, n);
            next = n + 1;
            return candidate;
        }
    }
}

}  // namespace glyphcaster
