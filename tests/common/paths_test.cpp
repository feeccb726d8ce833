// Tests of native paths and the names made of them.
#include <gtest/gtest.h>

#include <functional>

#include "common/paths.h"

namespace glyphcaster {
namespace {

struct PathCase {
    const char* operation;
    std::function<QString(const QString&)> apply;
    const char* input;
    const char* expected;
};

const PathCase kCases[] = {
    {"FolderOf", FolderOf, "/a/b.jpg", "/a/"},
    {"FolderOf", FolderOf, "b.jpg", ""},
    {"FolderOf", FolderOf, "/", "/"},
    {"FileNameOf", FileNameOf, "/a/b.jpg", "b.jpg"},
    {"FileNameOf", FileNameOf, "b.jpg", "b.jpg"},
    {"FileNameOf", FileNameOf, "/a/", ""},
    {"StripExtension", StripExtension, "photo.final.jpg", "photo.final"},
    {"StripExtension", StripExtension, "photo", "photo"},
    {"StripExtension", StripExtension, ".bashrc", ".bashrc"},
    {"StripExtension", StripExtension, "", ""},
    {"StripExtension", StripExtension, "a.", "a"},
    {"ExtensionOf", ExtensionOf, "/a/b.jpg", "jpg"},
    {"ExtensionOf", ExtensionOf, "/a/b.tar.gz", "gz"},
    {"ExtensionOf", ExtensionOf, "/a.b/c", "b/c"},  // a folder's dot counts when the name has none
    {"ExtensionOf", ExtensionOf, "/a/c", "/a/c"},   // no dot at all: the whole path
    {"ExtensionOf", ExtensionOf, ".jpg", ".jpg"},   // a dot only in the first position
    {"ExtensionOf", ExtensionOf, "", ""},
    {"CollapseSeparators", CollapseSeparators, "a//b", "a/b"},
    {"CollapseSeparators", CollapseSeparators, "a///b", "a//b"},
    {"CollapseSeparators", CollapseSeparators, "a////b", "a//b"},
    {"CollapseSeparators", CollapseSeparators, "a/b/c", "a/b/c"},
    {"CollapseSeparators", CollapseSeparators, "/a//b.txt", "/a/b.txt"},
    {"CollapseSeparators", CollapseSeparators, "//a/b", "/a/b"},
    {"CollapseSeparators", CollapseSeparators, "///a///b", "/a//b"},
    {"CollapseSeparators", CollapseSeparators, "////", "/"},
    {"CollapseSeparators", CollapseSeparators, "", ""},
    {"WithoutTrailingSeparators", WithoutTrailingSeparators, "/a/b//", "/a/b"},
    {"WithoutTrailingSeparators", WithoutTrailingSeparators, "/a/b", "/a/b"},
    {"WithoutTrailingSeparators", WithoutTrailingSeparators, "///", "/"},  // the root stays
    {"WithoutTrailingSeparators", WithoutTrailingSeparators, "", ""},
};

TEST(PathHelpers, FollowTheirRulesForEachCase) {
    for (const PathCase& c : kCases) {
        EXPECT_EQ(c.apply(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.operation << "(\"" << c.input << "\")";
    }
}

TEST(PathHelpers, JoiningAFolderWithASeparatorIsRepairedByCollapsing) {
    const QString joined =
        FolderOf(QStringLiteral("/pics/cat.jpg")) + kSeparator + QStringLiteral("cat.txt");
    EXPECT_EQ(joined, QStringLiteral("/pics//cat.txt"));
    EXPECT_EQ(CollapseSeparators(joined), QStringLiteral("/pics/cat.txt"));
}

// A file name's bytes survive the trip through text whatever they are; valid UTF-8 reads as its
// characters, and each byte outside it as U+DC80 + the byte.
TEST(NativePaths, EveryNameRoundTripsByteForByte) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain/photo.png", QStringLiteral("plain/photo.png")},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", QString::fromUtf8("café 😀")},
        {"caf\xE9.png", QString::fromUtf16(u"caf\xDCE9.png")},        // Latin-1
        {"\xC0\xAF", QString::fromUtf16(u"\xDCC0\xDCAF")},            // overlong "/"
        {"\xED\xA0\x80", QString::fromUtf16(u"\xDCED\xDCA0\xDC80")},  // a surrogate
        {"\xF4\x90\x80\x80", QString::fromUtf16(u"\xDCF4\xDC90\xDC80\xDC80")},
        {"a\xF0\x9F\x98", QString::fromUtf16(u"a\xDCF0\xDC9F\xDC98")},  // cut short
        {"\xFF", QString::fromUtf16(u"\xDCFF")},
        // The first code point each length may carry is a character; the one below it, written
        // at that length, is overlong and no character.
        {"\xE0\xA0\x80", QString(QChar(0x0800))},
        {"\xE0\x9F\xBF", QString::fromUtf16(u"\xDCE0\xDC9F\xDCBF")},
        {"\xF0\x90\x80\x80", QString::fromUcs4(U"\U00010000")},
        {"\xF0\x8F\xBF\xBF", QString::fromUtf16(u"\xDCF0\xDC8F\xDCBF\xDCBF")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathFromNative(c.bytes), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(NativePath(c.text), c.bytes) << c.bytes.toHex().toStdString();
    }
    // A real character whose second half lies in the escape range is a character, not a byte.
    const QString linearB = QString::fromUcs4(U"\U00010080");
    EXPECT_EQ(NativePath(linearB), QByteArray("\xF0\x90\x82\x80"));
    EXPECT_EQ(PathFromNative("\xF0\x90\x82\x80"), linearB);
}

// A name's bytes that spell "/" or "." the long way (two, three or four bytes: an overlong form)
// are no separator and no dot once read: each byte stays a byte of the name, so such a name can
// never reach outside its folder nor pose as ".." or a hidden file, and its bytes are kept.
TEST(NativePaths, OverlongFormsOfASeparatorOrADotAreNeverOne) {
    const QByteArray forms[] = {
        "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF",  // "/"
        "\xC0\xAE", "\xE0\x80\xAE", "\xF0\x80\x80\xAE",  // "."
    };
    for (const QByteArray& form : forms) {
        const QByteArray name = form + form + "x";
        const QString read = PathFromNative(name);
        EXPECT_FALSE(read.contains(u'/') || read.contains(u'.')) << name.toHex().toStdString();
        EXPECT_EQ(read.size(), 2 * form.size() + 1) << name.toHex().toStdString();
        EXPECT_EQ(NativePath(read), name) << name.toHex().toStdString();
    }
}

}  // namespace
}  // namespace glyphcaster
