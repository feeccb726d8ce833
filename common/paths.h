#pragma once

#include <QString>

// Text operations on paths. They never touch the file system and never fail.
namespace glyphcaster {

inline constexpr QChar kSeparator = u'/';

// The text up to and including the last separator; empty when there is none.
QString FolderOf(const QString& path);
// The text after the last separator; the whole path when there is none.
QString FileNameOf(const QString& path);
// The name without its last dot and what follows, when that dot is not the first character.
QString StripExtension(const QString& name);
// The text after the last dot of the whole path, when that dot is not the first character;
// otherwise the whole path. A dot in a folder name counts when the file name has none.
QString ExtensionOf(const QString& path);
// Repairs doubled separators: each non-overlapping pair becomes one in a single pass, and a
// leading run of separators becomes the platform's root.
QString CollapseSeparators(const QString& path);
// The path without separators at its end; the root stays "/".
QString WithoutTrailingSeparators(QString path);

}  // namespace glyphcaster
