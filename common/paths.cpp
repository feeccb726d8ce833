#include "common/paths.h"

namespace glyphcaster {

namespace {
// A leading run of separators names the root, which on POSIX is a single separator: keeping two
// would put "//" at the start of every absolute path the program shows and writes.
const QString kRootPrefix = QString(kSeparator);

QString CollapsePairs(QString text) {
    return text.replace(QString(2, kSeparator), QString(kSeparator));
}
}  // namespace

QString FolderOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString FileNameOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

QString StripExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 1 ? name.left(dot) : name;
}

QString ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= 1 ? path.mid(dot + 1) : path;
}

QString CollapseSeparators(const QString& path) {
    if (!path.contains(QString(2, kSeparator))) return path;  // nothing doubled, nothing to do
    if (!path.startsWith(kSeparator)) return CollapsePairs(path);
    qsizetype firstOther = 1;
    while (firstOther < path.size() && path.at(firstOther) == kSeparator) ++firstOther;
    return kRootPrefix + CollapsePairs(path.mid(firstOther));
}

QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && path.endsWith(kSeparator)) path.chop(1);
    return path;
}

}  // namespace glyphcaster
