// Text operations on paths, never touching the file system.
#include "common/paths.h"

namespace glyphcaster {

namespace {
// A leading run of separators names the root, which on POSIX is a single separator: keeping two
// would put "//" at the start of every absolute path the program shows and writes.
const QString kRootPrefix = QString(kSeparator);

// QString::replace scans left to right without overlapping matches, so one pass halves each run:
// "a///b" becomes "a//b", not "a/b".
QString CollapsePairs(QString text) {
    return text.replace(QString(2, kSeparator), QString(kSeparator));
}
}  // namespace

// The separator is kept, so "a/b/c.txt" gives "a/b/" and a file name can be appended directly.
QString FolderOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString FileNameOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

// Requiring dot >= 1 keeps ".profile" whole, while "a.tar.gz" gives "a.tar".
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
    // The path starts with a separator, so the scan starts at 1 and skips the whole leading run:
    // "///a//b" gives "/" + "a/b".
    qsizetype firstOther = 1;
    while (firstOther < path.size() && path.at(firstOther) == kSeparator) ++firstOther;
    return kRootPrefix + CollapsePairs(path.mid(firstOther));
}

QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && path.endsWith(kSeparator)) path.chop(1);
    return path;
}

namespace {
// An undecodable byte 0x80..0xFF maps to U+DC80..U+DCFF. Bytes below 0x80 are always valid UTF-8,
// so they never need this.
constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0.
int Utf8SequenceAt(QByteArrayView bytes, qsizetype i) {
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t code = 0, least = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07, least = 0x10000;
    else
        return 0;
    // A sequence cut short by the end of the bytes counts as invalid. Each of its bytes is then
    // escaped one at a time.
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no valid UTF-8.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}
}  // namespace

QString PathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    // Each round decodes the longest valid run with one fromUtf8 call, then escapes one bad byte.
    // For example, "caf\xE9" gives "caf" followed by U+DCE9.
    while (i < bytes.size()) {
        qsizetype valid = i;
        while (valid < bytes.size()) {
            const int length = Utf8SequenceAt(bytes, valid);
            if (length == 0) break;
            valid += length;
        }
        path += QString::fromUtf8(bytes.sliced(i, valid - i));
        if (valid < bytes.size())
            path += QChar(char16_t(kEscapedByte + static_cast<unsigned char>(bytes[valid++])));
        i = valid;
    }
    return path;
}

QByteArray NativePath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t code = path.at(i).unicode();
        // A low surrogate right after a high one is half of a real character, not an escaped byte.
        // Valid UTF-8 never decodes to a lone surrogate, so only PathFromNative's escapes reach
        // the conversion below.
        const bool pairedLow = i > 0 && path.at(i - 1).isHighSurrogate();
        if (code < kEscapedByte + 0x80 || code > kEscapedByte + 0xFF || pairedLow) continue;
        bytes += path.sliced(start, i - start).toUtf8();
        bytes += char(code - kEscapedByte);
        start = i + 1;
    }
    bytes += path.sliced(start).toUtf8();
    return bytes;
}

QString LocalPathOf(const QUrl& url) {
    // The path is taken percent-encoded and decoded to bytes here, so the file name's own bytes
    // reach PathFromNative unchanged.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

}  // namespace glyphcaster
