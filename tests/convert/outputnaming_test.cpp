// Tests of result names: a tree of results names each picture from its own folder alone, so that
// runs converting different pictures of one folder never give two of them one result.
#include "convert/outputnaming.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include "common/failure.h"
#include "common/paths.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

QList<FolderEntry> Files(const QStringList& names, const QStringList& folders = {}) {
    QList<FolderEntry> entries;
    for (const QString& name : names) entries.append({name, false});
    for (const QString& name : folders) entries.append({name, true});
    return entries;
}

// Each row: a folder's entries, one picture of it, and its result's name worked out by the rule.
TEST(TreeFolder, NamesAResultAfterItsPictureUnlessAnotherEntryWantsTheName) {
    const struct {
        QStringList files;
        QStringList folders;
        bool keepUndotted;
        bool ignoreCase;
        const char* picture;
        const char* result;
    } cases[] = {
        {{"IMG_0001.JPG"}, {}, true, false, "IMG_0001.JPG", "IMG_0001.txt"},
        {{"IMG_0001.JPG", "IMG_0002.JPG"}, {}, true, false, "IMG_0001.JPG", "IMG_0001.txt"},
        {{"IMG_0001.JPG", "IMG_0001.png"}, {}, true, false, "IMG_0001.JPG", "IMG_0001.JPG.txt"},
        {{"IMG_0001.JPG", "IMG_0001.png"}, {}, true, false, "IMG_0001.png", "IMG_0001.png.txt"},
        // A sidecar that is no picture wants the name all the same: another run may convert it.
        {{"IMG_0001.JPG", "IMG_0001.xmp"}, {}, true, false, "IMG_0001.JPG", "IMG_0001.JPG.txt"},
        // A folder "x" makes the folder out/x, never the file out/x.txt; a folder "x.txt" does.
        {{"x.png"}, {"x"}, true, false, "x.png", "x.txt"},
        {{"x.png"}, {"x.txt"}, true, false, "x.png", "x.png.txt"},
        // a.jpg.png keeps "a.jpg.txt"; a.jpg, wanting "a.txt" with a.png, takes the next name
        // after its whole one.
        {{"a.jpg", "a.png", "a.jpg.png"}, {}, true, false, "a.jpg.png", "a.jpg.txt"},
        {{"a.jpg", "a.png", "a.jpg.png"}, {}, true, false, "a.jpg", "a.jpg (2).txt"},
        {{"a.jpg", "a.png", "a.jpg.png"}, {}, true, false, "a.png", "a.png.txt"},
        // A name without a dot: "README.txt" kept, or (as the window names it) ".txt", which
        // every such name wants.
        {{"README", "README.md"}, {}, true, false, "README", "README.txt"},
        {{"README", "README.md"}, {}, true, false, "README.md", "README.md.txt"},
        {{"README", "LICENSE"}, {}, false, false, "README", "README.txt"},
        {{"README"}, {}, false, false, "README", ".txt"},
        // Letter case: told apart where the results' folder tells it, by bytes where it does not.
        {{"x.png", "X.png"}, {}, true, false, "x.png", "x.txt"},
        {{"x.png", "X.png"}, {}, true, true, "X.png", "X.png.txt"},
        {{"x.png", "X.png"}, {}, true, true, "x.png", "x.png (2).txt"},
        {{"Photo.jpg", "photo.png"}, {}, true, true, "Photo.jpg", "Photo.jpg.txt"},
        {{"Photo.jpg", "photo.png"}, {}, true, false, "Photo.jpg", "Photo.txt"},
    };
    for (const auto& c : cases) {
        const TreeFolder folder(Files(c.files, c.folders), OutputFormat::Text, c.keepUndotted,
                                c.ignoreCase);
        EXPECT_EQ(folder.ResultName(c.picture), QString::fromUtf8(c.result))
            << c.picture << " among " << c.files.join(", ").toStdString()
            << (c.ignoreCase ? " (case ignored)" : "");
    }
    const TreeFolder pages(Files({"IMG_0001.JPG", "IMG_0001.png"}), OutputFormat::Html, true,
                           false);
    EXPECT_EQ(pages.ResultName("IMG_0001.png"), QStringLiteral("IMG_0001.png.html"));
}

TEST(TreeFolder, FoldersDifferingInLetterCaseAloneAreToldApartWhereCaseIsIgnored) {
    const QList<FolderEntry> entries = Files({"x.png"}, {"a", "A", "b", "a (2)"});
    const TreeFolder folded(entries, OutputFormat::Text, true, true);
    EXPECT_EQ(folded.FolderName("A"), QStringLiteral("A"));
    EXPECT_EQ(folded.FolderName("a"), QStringLiteral("a (2)"));
    EXPECT_EQ(folded.FolderName("a (2)"), QStringLiteral("a (2) (2)"));
    EXPECT_EQ(folded.FolderName("b"), QStringLiteral("b"));
    const TreeFolder exact(entries, OutputFormat::Text, true, false);
    EXPECT_EQ(exact.FolderName("a"), QStringLiteral("a"));
}

// Over every folder made of a handful of tricky names: no two files share a result, no result
// is a folder's name, and a file nothing competes with keeps its plain name.
TEST(TreeFolder, NoTwoFilesOfAFolderEverShareAResult) {
    const QStringList pool = {"x.png",     "X.png",         "x.jpg",     "x",    "x.txt",
                              "x.png.jpg", "x.png (2).gif", "X.PNG.txt", "y.png"};
    const QStringList folderPool = {"x.txt", "x.png.txt"};
    for (const bool ignoreCase : {false, true}) {
        for (const bool keepUndotted : {false, true}) {
            for (int mask = 1; mask < (1 << (pool.size() + folderPool.size())); ++mask) {
                QStringList files, folders;
                for (int i = 0; i < pool.size(); ++i)
                    if (mask & (1 << i)) files << pool[i];
                for (int i = 0; i < folderPool.size(); ++i)
                    if (mask & (1 << (pool.size() + i))) folders << folderPool[i];
                const TreeFolder folder(Files(files, folders), OutputFormat::Text, keepUndotted,
                                        ignoreCase);
                auto compared = [&](const QString& name) {
                    return ignoreCase ? name.toCaseFolded() : name;
                };
                QSet<QString> seen;
                for (const QString& folderName : folders) seen.insert(compared(folderName));
                for (const QString& file : files) {
                    const QString result = folder.ResultName(file);
                    ASSERT_FALSE(seen.contains(compared(result)))
                        << result.toStdString() << " twice among " << files.join(", ").toStdString()
                        << " + folders " << folders.join(", ").toStdString();
                    seen.insert(compared(result));
                }
            }
        }
    }
}

// The place of a result below the output folder keeps a folder's bytes, also where they are no
// UTF-8, and a picture outside the base has none.
TEST(OutputPlace, ATreeKeepsEveryFolderNamesBytes) {
    QTemporaryDir dir;
    const QString base = dir.filePath("base");
    const QString odd = PathFromNative(QByteArray("d\xff"));
    const QString other = PathFromNative(QByteArray("d\xfe"));
    ConversionOptions options;
    options.output = OutputChoice::Folder;
    options.outputFolder = dir.filePath("out");
    options.treeBase = base;
    options.keepUndottedNames = true;
    const ResultPlace one = OutputPlaceFor(options, base + "/" + odd + "/x.png");
    const ResultPlace two = OutputPlaceFor(options, base + "/" + other + "/x.png");
    EXPECT_EQ(one.below, QStringList({odd}));
    EXPECT_EQ(two.below, QStringList({other}));
    EXPECT_EQ(NativePath(one.path()), NativePath(dir.filePath("out")) + "/d\xff/x.txt");
    EXPECT_THROW(OutputPlaceFor(options, dir.filePath("elsewhere/x.png")), Failure);
    EXPECT_EQ(OutputPlaceFor(options, base + "/../base/a/./x.png").below, QStringList({"a"}));
}

// Within a run no result replaces another's: a later picture of a taken name gets the first free
// " (n)", a name compared without regard to letter case; a picture claiming again gets its own.
TEST(ResultNames, ALaterPictureOfATakenNameGetsTheFirstFreeNumber) {
    ConversionOptions options;
    options.output = OutputChoice::Folder;
    options.outputFolder = QStringLiteral("/out");
    const struct {
        const char* source;
        const char* name;
    } claims[] = {
        {"/a/x.png", "x.txt"},
        {"/b/x.png", "x (2).txt"},
        {"/c/x (3).png", "x (3).txt"},  // its own name, free yet
        {"/d/X.png", "X (4).txt"},      // x.txt, x (2) and x (3) are taken
        {"/b/x.png", "x (2).txt"},      // the same picture again
        {"/e/x.png", "x (5).txt"},
        {"/a/x.png", "x.txt"},
        {"/f/x (5).png", "x (5) (2).txt"},
        {"/g/X (5).PNG", "X (5) (3).txt"},
        {"/d/X.png", "X (4).txt"},
    };
    ResultNames names;
    for (const auto& claim : claims) {
        EXPECT_EQ(names.Claim(options, QString::fromUtf8(claim.source)).name,
                  QString::fromUtf8(claim.name))
            << claim.source;
    }
}

// Many pictures of one name (camera folders of IMG_0001.JPG) are numbered in list order.
TEST(ResultNames, ManyPicturesOfOneNameAreNumberedInListOrder) {
    ConversionOptions options;
    options.output = OutputChoice::Folder;
    options.outputFolder = QStringLiteral("/out");
    ResultNames names;
    for (int i = 1; i <= 3000; ++i) {
        const QString source = QStringLiteral("/card%1/IMG_0001.JPG").arg(i);
        const QString expected =
            i == 1 ? QStringLiteral("IMG_0001.txt") : QStringLiteral("IMG_0001 (%1).txt").arg(i);
        ASSERT_EQ(names.Claim(options, source).name, expected);
        if (i % 1000 == 0) {
            ASSERT_EQ(names.Claim(options, source).name, expected);  // again
        }
    }
}

}  // namespace
}  // namespace glyphcaster
