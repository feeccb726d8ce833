// Tests of the folder scan: its order, the wildcard rules, names it skips and folders it never
// enters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>

#include "common/fileops.h"
#include "filelist/folderscan.h"
#include "support/testfiles.h"
#include "support/unprivileged.h"

namespace glyphcaster {
namespace {

using testing::WriteFileBytes;

struct CollectingSink : ScanSink {
    QStringList paths;
    QStringList reports;
    QList<std::pair<QString, LeftOutBecause>> leftOut;
    void Accept(const QString& path) override { paths << path; }
    void LeftOut(const QString& path, LeftOutBecause why) override { leftOut.append({path, why}); }
    void Report(int label, const QString& description) override {
        reports << QString::number(label) + u' ' + description;
    }
};

class FolderScanTest : public ::testing::Test {
protected:
    QString At(const QString& relative) const { return dir_.filePath(relative); }
    void MakeFiles(const QStringList& relativePaths) {
        for (const QString& relative : relativePaths) {
            QDir(dir_.path()).mkpath(QFileInfo(relative).path());
            WriteFileBytes(At(relative), "x");
        }
    }
    QStringList Scan(const QString& pattern = QStringLiteral("*.*")) {
        CollectingSink sink;
        ScanFolderTree(At("R"), pattern, sink);
        EXPECT_TRUE(sink.reports.isEmpty()) << sink.reports.join(u'\n').toStdString();
        leftOut_.clear();
        for (const auto& [path, why] : sink.leftOut)
            leftOut_.append({QDir(dir_.path()).relativeFilePath(path), why});
        return Relative(sink.paths);
    }
    QStringList Relative(QStringList paths) const {
        for (QString& path : paths) path = QDir(dir_.path()).relativeFilePath(path);
        return paths;
    }
    void Link(const QString& target, const QString& link) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(At(link)).constData()),
                  0);
    }
    QTemporaryDir dir_;
    QList<std::pair<QString, LeftOutBecause>> leftOut_;  // by the last Scan, relative
};

using Why = LeftOutBecause;

// R with subfolders A and B, A holding A1 and A2, B holding B1: the collection is R, R/A, R/B,
// R/A/A1, R/A/A2, R/B/B1, and files come in that folder order.
TEST_F(FolderScanTest, WalksTheTreeBreadthFirstWithParentsInOrder) {
    MakeFiles(
        {"R/r.txt", "R/B/b.txt", "R/A/a.txt", "R/A/A2/a2.txt", "R/A/A1/a1.txt", "R/B/B1/b1.txt"});
    QStringList folders = {At("R/")};
    CollectingSink sink;
    GetSubDirectories2016(folders, true, sink);
    EXPECT_EQ(Relative(folders), QStringList({"R", "R/A", "R/B", "R/A/A1", "R/A/A2", "R/B/B1"}));
    EXPECT_TRUE(folders.last().endsWith(u'/'));
    EXPECT_EQ(Scan(), QStringList({"R/r.txt", "R/A/a.txt", "R/B/b.txt", "R/A/A1/a1.txt",
                                   "R/A/A2/a2.txt", "R/B/B1/b1.txt"}));
}

TEST_F(FolderScanTest, ListsFilesInCaseInsensitiveNameOrder) {
    MakeFiles({"R/b.txt", "R/C.txt", "R/a.txt", "R/B.TXT"});
    EXPECT_EQ(Scan(), QStringList({"R/a.txt", "R/B.TXT", "R/b.txt", "R/C.txt"}));
}

// A name comes before a longer name it begins: "Photos" before "Photos2", folders and files.
TEST_F(FolderScanTest, ANameComesBeforeTheLongerNamesItBegins) {
    MakeFiles({"R/Photos2/b.txt", "R/photos/a.txt", "R/x/ab", "R/x/a"});
    EXPECT_EQ(Scan(QStringLiteral("*")),
              QStringList({"R/photos/a.txt", "R/Photos2/b.txt", "R/x/a", "R/x/ab"}));
}

TEST_F(FolderScanTest, PatternsFollowTheWildcardRules) {
    MakeFiles({"R/one.txt", "R/TWO.TXT", "R/three.Txt", "R/notes.txt.bak", "R/noext", "R/pic.jpg"});
    EXPECT_EQ(Scan("*.txt"), QStringList({"R/one.txt", "R/three.Txt", "R/TWO.TXT"}));
    EXPECT_EQ(Scan("*.*").size(), 6) << "every name, with or without a dot";
    EXPECT_EQ(Scan("*.?xt"), QStringList({"R/one.txt", "R/three.Txt", "R/TWO.TXT"}));
    EXPECT_TRUE(Scan("*..txt").isEmpty()) << "an answer with a leading dot";
}

TEST(MatchesPattern, CasesOfTheWildcardRules) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.TXT", "*.txt", true},      {"a.txt", "*.TXT", true},   {"noext", "*.*", true},
        {"a.txt.bak", "*.txt", false}, {"ab.txt", "?.txt", false}, {"a.txt", "?.txt", true},
        {"a.jpeg", "*.jpg", false},    {"x", "*", true},           {"Straße.PNG", "*.png", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.name << " ~ " << c.pattern;
}

TEST(HasUnsafeCharacters, ControlCharactersC1CodesAndQuestionMarks) {
    const struct {
        const char* name;
        bool unsafe;
    } cases[] = {
        {"plain", false},          {"", false},
        {"tab\there", true},       {"del\x7f", true},
        {"c1\xc2\x85", true},      {"nbsp\xc2\xa0", false},
        {"what?", true},           {"Grüße 日本", false},
        {"bad\xef\xbf\xbd", true},  // what an invalid byte decodes to
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasUnsafeCharacters(QString::fromUtf8(c.name)), c.unsafe) << c.name;
}

TEST_F(FolderScanTest, SkipsTildeNamesAndFoldersWithUnsafeNames) {
    MakeFiles({"R/~lock.txt", "R/keep.txt", "R/ctl\x01name/inside.txt", "R/ok/inside.txt"});
    // A folder whose name is not valid UTF-8 is not entered either.
    const QByteArray invalid = QFile::encodeName(At("R")) + "/bad\xff\xfe";
    const QByteArray inside = invalid + "/hidden.txt";
    ASSERT_EQ(::mkdir(invalid.constData(), 0755), 0);
    ::close(::open(inside.constData(), O_CREAT | O_WRONLY, 0644));
    EXPECT_EQ(Scan(), QStringList({"R/keep.txt", "R/ok/inside.txt"}));
    EXPECT_EQ(leftOut_, (QList<std::pair<QString, Why>>{
                            {QString::fromUtf16(u"R/bad\xDCFF\xDCFE"), Why::UnsafeFolderName},
                            {QStringLiteral("R/ctl\x01name"), Why::UnsafeFolderName},
                            {QStringLiteral("R/~lock.txt"), Why::TildeName}}));
    ::unlink(inside.constData());  // names Qt cannot spell are removed by hand
    ::rmdir(invalid.constData());
}

// Only regular files are files: a named pipe or a socket named like a picture is not listed (a
// run would wait for ever on the pipe), and neither is a hidden file (hidden + archive).
TEST_F(FolderScanTest, ListsRegularFilesOnlyAndNoHiddenOnes) {
    MakeFiles({"R/a.jpg", "R/.thumbnail.jpg", "R/sub/b.jpg", "R/.read-only.jpg"});
    // Only the exact total hidden + archive is skipped: hidden and read-only is listed.
    ASSERT_EQ(::chmod(QFile::encodeName(At("R/.read-only.jpg")).constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("R/pipe.jpg")).constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("R/sub/pipe2.jpg")).constData(), 0644), 0);
    Link(At("R/a.jpg"), "R/link.jpg");
    Link(At("R/pipe.jpg"), "R/link-to-pipe.jpg");
    const QByteArray socketPath = QFile::encodeName(At("R/socket.jpg"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(Scan(QStringLiteral("*.jpg")),
              QStringList({"R/.read-only.jpg", "R/a.jpg", "R/link.jpg", "R/sub/b.jpg"}));
    EXPECT_EQ(leftOut_, (QList<std::pair<QString, Why>>{{"R/.thumbnail.jpg", Why::HiddenFile}}));
    ::close(socket);
}

// Mount points of virtual file systems and trash folders are hidden + system folders: listed
// as the root, but never entered from above.
TEST_F(FolderScanTest, TrashAndVirtualFileSystemsAreNeverEntered) {
    MakeFiles({"R/a.txt", "R/.Trash-0/deleted.txt", "R/.Trash/old.txt", "R/.config/kept.txt"});
    Link(QStringLiteral("/proc"), "R/proc-link");
    EXPECT_EQ(Scan(), QStringList({"R/a.txt", "R/.config/kept.txt"}));
    EXPECT_EQ(leftOut_, (QList<std::pair<QString, Why>>{{"R/.Trash", Why::SystemFolder},
                                                        {"R/.Trash-0", Why::SystemFolder},
                                                        {"R/proc-link", Why::SystemFolder}}));
    CollectingSink sink;
    QStringList folders = {QStringLiteral("/")};
    GetSubDirectories2016(folders, false, sink);
    for (const char* skipped : {"/proc/", "/sys/", "/dev/"})
        EXPECT_FALSE(folders.contains(QString::fromLatin1(skipped))) << skipped;
    EXPECT_TRUE(folders.contains(QStringLiteral("/usr/")));
}

// A name that is not UTF-8 (a Latin-1 archive's) is listed, each such byte kept as U+DC80 + byte,
// and the listed path opens the file.
TEST_F(FolderScanTest, AFileWhoseNameIsNotUtf8IsListedByItsBytes) {
    MakeFiles({"R/good.txt"});
    const QByteArray invalid = QFile::encodeName(At("R")) + "/latin1-\xe9.txt";
    const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString latin1 = QString::fromUtf16(u"R/latin1-\xDCE9.txt");
    EXPECT_EQ(Scan(), QStringList({"R/good.txt", latin1}));
    EXPECT_TRUE(IsExistingFile(At(latin1)));
    ::unlink(invalid.constData());
}

// The first way to a folder in the walk's order is the one its files are listed under.
TEST_F(FolderScanTest, EachRealFolderIsEnteredOnceThroughLinks) {
    MakeFiles({"R/a.txt", "R/sub/b.txt"});
    Link(At("R"), "R/sub/up");  // a loop back to the root
    Link(At("R/sub"), "R/zz");  // the same folder a second way, later in name order
    EXPECT_EQ(Scan(), QStringList({"R/a.txt", "R/sub/b.txt"}));
    Link(At("R/sub"), "R/again");  // and a way earlier in name order
    EXPECT_EQ(Scan(), QStringList({"R/a.txt", "R/again/b.txt"}));
}

TEST_F(FolderScanTest, AFolderThatCannotBeListedIsDroppedWithItsFiles) {
    MakeFiles({"R/a.txt", "R/locked/secret.txt", "R/open/b.txt"});
    for (const char* folder : {"", "R", "R/open"})
        ::chmod(QFile::encodeName(At(folder)).constData(), 0755);
    ::chmod(QFile::encodeName(At("R/locked")).constData(), 0700);
    if (::geteuid() != 0) ::chmod(QFile::encodeName(At("R/locked")).constData(), 0);
    const QString root = At("R");
    const QStringList found = testing::RunUnprivileged([root] {
        CollectingSink sink;
        ScanFolderTree(root, QStringLiteral("*.*"), sink);
        return sink.paths;
    });
    EXPECT_EQ(Relative(found), QStringList({"R/a.txt", "R/open/b.txt"}));
}

TEST_F(FolderScanTest, AFolderWithoutMatchingFilesContributesNothing) {
    MakeFiles({"R/empty/readme.md", "R/pics/a.jpg"});
    EXPECT_EQ(Scan("*.jpg"), QStringList({"R/pics/a.jpg"}));
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

// A chain of folders whose paths grow past the platform's limit: the scan ends, lists the files
// of every folder whose path fits, and enters no folder whose path is at or over the limit.
TEST(FolderScanLimits, PathsNearAndOverTheLimit) {
    QTemporaryDir dir;
    const QByteArray name(200, 'n');
    int parent = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    QString path = dir.path();
    QStringList fitting;  // files whose folder (with its separator) is shorter than the limit
    QString firstPast;    // the first folder that is not: left out, and nothing below it
    for (int level = 0; level < 24; ++level) {
        ASSERT_EQ(::mkdirat(parent, name.constData(), 0755), 0);
        const int child = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(parent);
        parent = child;
        path += u'/' + QString::fromLatin1(name);
        ::close(::openat(parent, "file.txt", O_CREAT | O_WRONLY, 0644));
        if (path.size() + 1 < kPathLimit) fitting << path + QStringLiteral("/file.txt");
        if (path.size() + 1 >= kPathLimit && firstPast.isEmpty()) firstPast = path;
    }
    ::close(parent);
    ASSERT_LT(fitting.size(), 24) << "the chain must reach past the limit";
    CollectingSink sink;
    ScanFolderTree(dir.path(), QStringLiteral("*.*"), sink);
    EXPECT_EQ(sink.paths, fitting);
    EXPECT_EQ(
        sink.leftOut,
        (QList<std::pair<QString, LeftOutBecause>>{{firstPast, LeftOutBecause::PathTooLong}}));
    // Names the toolkit cannot remove past the limit: take the chain down from the inside.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()});
}

TEST(FolderScanLimits, ATreeOfAHundredThousandFilesIsListedWhole) {
    QTemporaryDir dir;
    testing::MakeFileTree(dir.path(), 100, 1000);
    CollectingSink sink;
    ScanFolderTree(dir.path(), QStringLiteral("*.*"), sink);
    EXPECT_EQ(sink.paths.size(), 100'000);
    EXPECT_EQ(QSet<QString>(sink.paths.begin(), sink.paths.end()).size(), 100'000)
        << "each file once";
    EXPECT_TRUE(sink.reports.isEmpty());
}

}  // namespace
}  // namespace glyphcaster
