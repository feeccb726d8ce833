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

}  // namespace
}  // namespace glyphcaster
