#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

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

// A file name's bytes as text, and back, without loss: the system's names are bytes, usually
// UTF-8, and a byte that is not part of valid UTF-8 (a name from an old Latin-1 archive) becomes
// the lone surrogate U+DC80 + byte, which NativePath turns back into that byte. Every path the
// program opens goes through these, so such a file is found, read and named after as it is.
QString PathFromNative(QByteArrayView bytes);
QByteArray NativePath(const QString& path);
// The path of a file: URL (as drops and file managers give them), its percent-encoded bytes
// kept as PathFromNative keeps them.
QString LocalPathOf(const QUrl& url);

}  // namespace glyphcaster
