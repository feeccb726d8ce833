// File attributes in the program's own terms, read from what the platform says of a path.
#include "common/fileattributes.h"

#include "common/paths.h"
#include "common/platform/files.h"
#include "common/platform/systemfolders.h"

namespace glyphcaster {

namespace {

// Every link and ".." on the way is resolved; when the platform cannot resolve the path the result
// is empty.
QString RealPath(const QString& path) {
    const std::optional<std::string> resolved = platform::RealPathOf(NativePath(path).constData());
    return resolved ? PathFromNative(QByteArray::fromStdString(*resolved)) : QString();
}

}  // namespace

bool IsSystemFolder(const QString& path) {
    const QString folder = WithoutTrailingSeparators(CollapseSeparators(path));
    if (platform::IsSystemFolderPath(folder)) return true;
    // A link leads to a system folder as surely as its own path does.
    const std::optional<platform::PathFacts> own =
        platform::FactsOf(NativePath(folder).constData(), platform::Links::NotFollowed);
    // Only a path that is itself a link is resolved further; a path that cannot be examined, or a
    // plain folder, stops here.
    if (!own || !own->link) return false;
    const QString target = RealPath(folder);
    // An empty target means the link could not be resolved, so it counts as no system folder.
    return !target.isEmpty() && platform::IsSystemFolderPath(target);
}

std::optional<quint32> FileAttributesOf(const QString& path) {
    const QByteArray encoded = NativePath(path);
    if (path.isEmpty()) return std::nullopt;
    const std::optional<platform::PathFacts> own =
        platform::FactsOf(encoded.constData(), platform::Links::NotFollowed);
    if (!own) return std::nullopt;
    platform::PathFacts followed = *own;
    quint32 total = 0;
    // A link takes reparse point from itself, while directory and archive come from its target
    // when that can be read; a dangling link keeps its own facts. A link to a folder gives 1024 |
    // 16 = 1040.
    if (own->link) {
        total |= kAttrReparsePoint;
        if (const std::optional<platform::PathFacts> target =
                platform::FactsOf(encoded.constData()))
            followed = *target;
    }
    if (followed.folder) total |= kAttrDirectory;
    if (followed.regularFile) total |= kAttrArchive;
    // Hidden is judged by the path's own last name, never by the name of a link's target.
    if (platform::IsHiddenName(FileNameOf(WithoutTrailingSeparators(CollapseSeparators(path)))))
        total |= kAttrHidden;
    // System folders return here, before read-only is added; a plain system folder totals 16 | 2 |
    // 4 = 22.
    if ((total & kAttrDirectory) && IsSystemFolder(path)) return total | kAttrHidden | kAttrSystem;
    // Read-only comes from the path's own permission bits, not from those of a link's target.
    if (own->noWriteBits) total |= kAttrReadOnly;
    return total;
}

}  // namespace glyphcaster
