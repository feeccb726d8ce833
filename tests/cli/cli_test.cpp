// Tests of glyphcaster-cli run as a shell runs it: usage, formats, widths, terminals, trees,
// failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <thread>

#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/picturesource.h"
#include "cli/progressline.h"
#include "cli/terminal.h"
#include "common/choicewords.h"
#include "common/paths.h"
#include "common/platform/safewriter.h"
#include "convert/formats.h"
#include "convert/pictureloader.h"
#include "convert/sizechoice.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using cli::ApplyTerminalDefaults;
using cli::AutoColourDepth;
using cli::CliOptions;
using cli::DefaultWidth;
using cli::TerminalFacts;
using testing::EntriesOf;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");
const QImage kSmall = testing::SmallPicture();
const QByteArray kSmallText = testing::kSmallPictureText;  // with the ramp " .:+H#W@"

using testing::Ran;

// Runs the command line as a shell would, in a folder of the test's own.
class CliTest : public ::testing::Test {
protected:
    ~CliTest() override { testing::EmptyFolder(dir_.path()); }
    Ran Run(const QStringList& arguments, const QByteArray& input = {},
            const std::function<void()>& inChild = {}) {
        QProcess cli;
        cli.setWorkingDirectory(dir_.path());
        if (inChild) cli.setChildProcessModifier(inChild);
        return testing::RunToItsEnd(cli, kCli, arguments, input);
    }
    QString At(const QString& relative) const { return dir_.filePath(relative); }
    QString Picture(const QString& relative, const QImage& picture = kSmall) {
        QDir(dir_.path()).mkpath(QFileInfo(At(relative)).path());
        testing::SavePng(picture, At(relative));
        return At(relative);
    }
    QTemporaryDir dir_;
};

// Wrong usage: a one-line hint on standard error and exit status 2; nothing is converted.
// "full, half or quarter", as the sizes' table holds them.
QByteArray SizeWords() {
    QStringList words;
    for (const ReductionFacts& size : kReductions) words << QLatin1String(size.word);
    return InProse(words).toUtf8();
}

TEST_F(CliTest, WrongUsageSaysWhatIsWrongInOneLine) {
    Picture("pic.png");
    const struct {
        QStringList arguments;
        QByteArray line;
    } cases[] = {
        {{}, "glyphcaster-cli: no pictures given (see glyphcaster-cli --help)"},
        {{"--nope", "pic.png"},
         "glyphcaster-cli: Unknown option 'nope' (see glyphcaster-cli --help)"},
        {{"-r", "", "pic.png"}, "glyphcaster-cli: the ramp is empty (see glyphcaster-cli --help)"},
        {{"-s", "tiny", "pic.png"},
         "glyphcaster-cli: --size must be " + SizeWords() +
             ", not 'tiny' (see glyphcaster-cli --help)"},
        {{"-f", "pdf", "pic.png"},
         "glyphcaster-cli: --format must be " + WordsInProse(AllFormats()).toUtf8() +
             ", not 'pdf' (see glyphcaster-cli --help)"},
        {{"--preset", "5", "pic.png"},
         "glyphcaster-cli: --preset must be a whole number from 1 to 4, not '5' (see "
         "glyphcaster-cli --help)"},
        {{"-j", "0", "pic.png"},
         "glyphcaster-cli: --jobs must be a whole number from 1 to 256, not '0' (see "
         "glyphcaster-cli --help)"},
        {{"-w", "5001", "pic.png"},
         "glyphcaster-cli: --width is too wide: a width of 5001 characters is more than the 5000 "
         "this program makes (see glyphcaster-cli --help)"},
        {{"-w", "99999999999", "pic.png"},
         "glyphcaster-cli: --width is too wide: a width of 99999999999 characters is more than "
         "the 5000 this program makes (see glyphcaster-cli --help)"},
        {{"-w", "-1", "pic.png"},
         "glyphcaster-cli: --width must be a whole number from 0 to 5000, not '-1' (see "
         "glyphcaster-cli --help)"},
        {{"--cell-ratio", "-1", "-w", "10", "pic.png"},
         "glyphcaster-cli: --cell-ratio must be a number from 0.1 to 10, not '-1' (see "
         "glyphcaster-cli --help)"},
        {{"--cell-ratio", "1e-308", "-w", "10", "pic.png"},
         "glyphcaster-cli: --cell-ratio must be a number from 0.1 to 10, not '1e-308' (see "
         "glyphcaster-cli --help)"},
        {{"--cell-ratio", "nan", "-w", "10", "pic.png"},
         "glyphcaster-cli: --cell-ratio must be a number from 0.1 to 10, not 'nan' (see "
         "glyphcaster-cli --help)"},
        {{"--cell-ratio", "10.5", "-w", "10", "pic.png"},
         "glyphcaster-cli: --cell-ratio must be a number from 0.1 to 10, not '10.5' (see "
         "glyphcaster-cli --help)"},
        {{"-r", "a\nb", "pic.png"},
         "glyphcaster-cli: the ramp must not hold control characters (see glyphcaster-cli "
         "--help)"},
        {{"-r", QString::fromUtf8(" .\x1b[2J#"), "pic.png"},
         "glyphcaster-cli: the ramp must not hold control characters (see glyphcaster-cli "
         "--help)"},
        {{"-o", "pic.png", "pic.png"}, "glyphcaster-cli: the output 'pic.png' is not a folder"},
        // The adjustments, in the words of the window's ranges.
        {{"--brightness", "101", "pic.png"},
         "glyphcaster-cli: --brightness must be a whole number from -100 to 100, not '101' (see "
         "glyphcaster-cli --help)"},
        {{"--brightness=-101", "pic.png"},
         "glyphcaster-cli: --brightness must be a whole number from -100 to 100, not '-101' (see "
         "glyphcaster-cli --help)"},
        {{"--contrast", "2.5", "pic.png"},
         "glyphcaster-cli: --contrast must be a whole number from -100 to 100, not '2.5' (see "
         "glyphcaster-cli --help)"},
        {{"--contrast", "much", "pic.png"},
         "glyphcaster-cli: --contrast must be a whole number from -100 to 100, not 'much' (see "
         "glyphcaster-cli --help)"},
        {{"--gamma", "nan", "pic.png"},
         "glyphcaster-cli: --gamma must be a number from 0.2 to 5, not 'nan' (see glyphcaster-cli "
         "--help)"},
        {{"--gamma", "0.1", "pic.png"},
         "glyphcaster-cli: --gamma must be a number from 0.2 to 5, not '0.1' (see glyphcaster-cli "
         "--help)"},
        {{"--gamma", "light", "pic.png"},
         "glyphcaster-cli: --gamma must be a number from 0.2 to 5, not 'light' (see "
         "glyphcaster-cli --help)"},
        {{"--levels", "200:100", "pic.png"},
         "glyphcaster-cli: --levels must be auto or BLACK:WHITE, whole numbers from 0 to 255 with "
         "BLACK below WHITE, not '200:100' (see glyphcaster-cli --help)"},
        {{"--levels", "100:100", "pic.png"},
         "glyphcaster-cli: --levels must be auto or BLACK:WHITE, whole numbers from 0 to 255 with "
         "BLACK below WHITE, not '100:100' (see glyphcaster-cli --help)"},
        {{"--levels", "0:300", "pic.png"},
         "glyphcaster-cli: --levels must be auto or BLACK:WHITE, whole numbers from 0 to 255 with "
         "BLACK below WHITE, not '0:300' (see glyphcaster-cli --help)"},
        {{"--levels", "bright", "pic.png"},
         "glyphcaster-cli: --levels must be auto or BLACK:WHITE, whole numbers from 0 to 255 with "
         "BLACK below WHITE, not 'bright' (see glyphcaster-cli --help)"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(ran.err, QByteArray(c.line) + '\n') << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"pic.png"}));
}

// The completion offers the words of each choice's table (formats.h, sizechoice.h): a value added
// there and not here would never be offered.
TEST(Completion, OffersTheWordsOfEachChoicesTable) {
    const QByteArray script = ReadFileBytes(QStringLiteral(GLYPHCASTER_COMPLETION));
    auto offered = [&](const char* option) {
        const qsizetype at = script.indexOf(option);
        const qsizetype words = script.indexOf("compgen -W '", at) + 12;
        QStringList list =
            QString::fromUtf8(script.mid(words, script.indexOf('\'', words) - words)).split(u' ');
        list.sort();
        return list;
    };
    QStringList formats, sizes;
    for (const OutputFormat format : AllFormats()) formats << QLatin1String(FactsOf(format).word);
    for (const ReductionFacts& size : kReductions) sizes << QLatin1String(size.word);
    formats.sort();
    sizes.sort();
    EXPECT_EQ(offered("-f | --format)"), formats);
    EXPECT_EQ(offered("-s | --size)"), sizes);
    const auto words = [](const auto& all) {
        QStringList list;
        for (const auto& value : all) list << QLatin1String(FactsOf(value).word);
        list.sort();
        return list;
    };
    EXPECT_EQ(offered("--symbols)"), words(AllSymbols()));
    EXPECT_EQ(offered("--dither)"), words(AllDithers()));
    EXPECT_EQ(offered("--shape-set)"), words(AllShapeSets()));
}

TEST_F(CliTest, HelpAndVersion) {
    const Ran help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: glyphcaster-cli [OPTION]... PATH...\n"));
    for (const char* option :
         {"--size", "--ramp", "--preset", "--output", "--format", "--width", "--cell-ratio",
          "--jobs", "--ext", "--from-settings", "--quiet", "--symbols", "--shape-set", "--dither",
          "--brightness", "--contrast", "--gamma", "--levels"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const Ran version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("glyphcaster-cli ")) << version.out.toStdString();
}

// Results go beside each picture by default, into a folder with -o; failures are one line each
// on standard error and the others go on; the exit status says whether all were converted; the
// last line says what was done (-q leaves it out).
TEST_F(CliTest, ConvertsBesideOrIntoAFolderAndNamesEachFailure) {
    Picture("a/one.png");
    Picture("b/two.png");
    const Ran beside = Run({"-r", " .:+H#W@", "a/one.png", "b/two.png"});
    EXPECT_EQ(beside.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^glyphcaster-cli: 2 converted, 0 failed, \\d+\\.\\d s; "
                                          "written beside their pictures\\n$"))
            .match(QString::fromUtf8(beside.err))
            .hasMatch())
        << beside.err.toStdString();
    EXPECT_EQ(Run({"-q", "-r", " .:+H#W@", "a/one.png"}).err, QByteArray());
    EXPECT_EQ(ReadFileBytes(At("a/one.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(At("b/two.txt")), kSmallText);

    QDir(dir_.path()).mkdir("out");
    const Ran into = Run({"--preset", "1", "-o", "out", "a/one.png", "missing.png", "b/two.png"});
    EXPECT_EQ(into.exitCode, 1);
    EXPECT_EQ(into.FirstErrorLine(),
              QStringLiteral("glyphcaster-cli: missing.png: No such file or directory"));
    EXPECT_TRUE(into.err.split('\n').at(1).startsWith("glyphcaster-cli: 2 converted, 1 failed, "))
        << into.err.toStdString();
    EXPECT_EQ(EntriesOf(At("out")), QStringList({"one.txt", "two.txt"}));
}

// A folder is scanned with the folder-scan rules for --ext; "-" reads paths from standard input,
// one per line or (with -0) separated by NUL, an empty one naming nothing.
TEST_F(CliTest, FoldersAndPathsFromStandardInput) {
    Picture("tree/a.png");
    Picture("tree/deeper/b.PNG");
    WriteFileBytes(At("tree/notes.txt"), "not a picture");
    QDir(dir_.path()).mkdir("out");
    // The extension as the window's prompt takes it: "png", ".png" or "*.png".
    for (const char* extension : {"png", ".png", "*.png"}) {
        QDir(At("out")).removeRecursively();
        const Ran scan = Run({"-q", "--ext", extension, "-o", "out", "tree"});
        EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
        EXPECT_EQ(EntriesOf(At("out")), QStringList({"a.txt", "b.txt"})) << extension;
    }
    // -o makes a missing folder and its parents; nothing matching is said and fails.
    EXPECT_EQ(Run({"-q", "--ext", "png", "-o", "new/deeper", "tree"}).exitCode, 0);
    EXPECT_EQ(EntriesOf(At("new/deeper")), QStringList({"a.txt", "b.txt"}));
    const Ran none = Run({"-q", "--ext", "gif", "-o", "out", "tree"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "glyphcaster-cli: no pictures to convert\n");

    const struct {
        QStringList arguments;
        QByteArray input;
    } lists[] = {
        {{"-o", "listed", "-"}, "tree/a.png\ntree/deeper/b.PNG\n"},
        {{"-0", "-o", "listed", "-"}, QByteArray("tree/a.png\0tree/deeper/b.PNG", 28)},
        // Blank lines, and empty entries between NULs, name nothing.
        {{"-o", "listed", "-"}, "\ntree/a.png\n\n\ntree/deeper/b.PNG\n\n"},
        {{"-0", "-o", "listed", "-"}, QByteArray("\0tree/a.png\0\0tree/deeper/b.PNG\0", 31)},
    };
    for (const auto& list : lists) {
        QDir(At("listed")).removeRecursively();
        QDir(dir_.path()).mkdir("listed");
        const Ran ran = Run(list.arguments, list.input);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(EntriesOf(At("listed")), QStringList({"a.txt", "b.txt"}))
            << list.arguments.join(' ').toStdString();
    }
}

// A folder scanned without --ext gives the pictures in it: run again beside the first run's
// results, the pictures are converted again and the rest (those results, a note) counted as
// skipped. --ext '*' tries every file, and a file named on the command line is tried whatever
// it is.
TEST_F(CliTest, RunningAgainBesideItsOwnResultsSkipsThem) {
    Picture("tree/a.png");
    Picture("tree/deeper/b.PNG");
    WriteFileBytes(At("tree/notes.txt"), "not a picture");
    const QRegularExpression once(
        QStringLiteral("^glyphcaster-cli: 2 converted, 1 skipped, 0 failed, \\d+\\.\\d s; "
                       "written beside their pictures; --list-skipped names the skipped\\n$"));
    const QRegularExpression again(
        QStringLiteral("^glyphcaster-cli: 2 converted, 3 skipped, 0 failed, \\d+\\.\\d s; "
                       "written beside their pictures; --list-skipped names the skipped\\n$"));
    const Ran first = Run({"-r", " .:+H#W@", "tree"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(once.match(QString::fromUtf8(first.err)).hasMatch()) << first.err.toStdString();
    const Ran second = Run({"-r", " .:+H#W@", "tree"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(again.match(QString::fromUtf8(second.err)).hasMatch()) << second.err.toStdString();
    EXPECT_EQ(ReadFileBytes(At("tree/a.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(At("tree/deeper/b.txt")), kSmallText);

    const Ran everyFile = Run({"--ext", "*", "tree"});
    EXPECT_EQ(everyFile.exitCode, 1);
    EXPECT_TRUE(
        everyFile.err.split('\n').at(3).startsWith("glyphcaster-cli: 2 converted, 3 failed"))
        << everyFile.err.toStdString();
    const Ran named = Run({"-q", "tree/notes.txt"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err, "glyphcaster-cli: tree/notes.txt: Unsupported image format\n");
}

// The folder scan's rules leave out folders whose names hold "?", a tab or bytes that are not
// UTF-8, drafts named "~..." and hidden files: the closing line counts them, and --list-skipped
// names each (quoted as ls quotes names) with the reason, in the scan's order.
TEST_F(CliTest, EntriesTheScanLeavesOutAreCountedAndListed) {
    for (const char* name : {"q/a.png", "q/ok/b.png", "q/Why?/c.png", "q/tab\tdir/d.png",
                             "q/~draft.png", "q/.hidden.png"})
        Picture(QString::fromUtf8(name));
    const QByteArray latin1 = QFile::encodeName(At("q")) + "/caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    ASSERT_EQ(::rename(QFile::encodeName(Picture("q/e.png")).constData(),
                       (latin1 + "/e.png").constData()),
              0);
    QDir(dir_.path()).mkdir("out");
    const Ran counted = Run({"-r", " .:+H#W@", "--tree", "q", "-o", "out", "q"});
    EXPECT_EQ(counted.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^glyphcaster-cli: 2 converted, 5 skipped, 0 failed, [^\\n]*\\n$"))
            .match(QString::fromUtf8(counted.err))
            .hasMatch())
        << counted.err.toStdString();
    const QByteArray folder =
        " a folder whose name holds a control character, '?' or bytes that "
        "are not UTF-8 is not entered\n";
    const Ran listed = Run({"-q", "--list-skipped", "--tree", "q", "-o", "out", "q"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(
        listed.err,
        "glyphcaster-cli: skipped 'q/caf'$'\\351':" + folder +
            "glyphcaster-cli: skipped 'q/tab'$'\\011''dir':" + folder +
            "glyphcaster-cli: skipped q/Why?:" + folder +
            "glyphcaster-cli: skipped q/.hidden.png: a hidden file (its name starts with '.') "
            "is left out\n"
            "glyphcaster-cli: skipped q/~draft.png: a name starting with '~' (a draft or "
            "temporary file) is left out\n");
    EXPECT_EQ(EntriesOf(At("out")), QStringList({"a.txt", "ok"}));
    ::unlink((latin1 + "/e.png").constData());
    ::rmdir(latin1.constData());
}

// -o - writes the results to standard output, one after another; each format is the exporter's
// text, and the files' names say their format.
TEST_F(CliTest, StandardOutputAndFormats) {
    Picture("pic.png");
    const Ran text = Run({"-r", " .:+H#W@", "-o", "-", "pic.png", "pic.png"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, kSmallText + kSmallText);
    EXPECT_FALSE(QFile::exists(At("pic.txt")));

    // With the ramp " #", the 3 x 3 picture's row 1 samples black then white: "# " in black,
    // then in white.
    const Ran ansi = Run({"-r", " #", "-f", "ansi", "-o", "-", "pic.png"});
    EXPECT_EQ(ansi.out, QByteArray("\x1b[38;2;0;0;0m#\x1b[38;2;255;255;255m \x1b[0m\n"
                                   "\x1b[38;2;255;255;255m \x1b[38;2;128;128;128m#\x1b[0m\n"));
    for (const auto& [format, name] : {std::pair{"txt", "pic.txt"}, std::pair{"html", "pic.html"},
                                       std::pair{"ansi", "pic.ans"}}) {
        EXPECT_EQ(Run({"-f", format, "pic.png"}).exitCode, 0);
        EXPECT_TRUE(QFile::exists(At(name))) << name;
    }
    EXPECT_TRUE(ReadFileBytes(At("pic.html")).contains("<title>pic.png</title>"));
}

// Many small pictures, prepared ahead in stretches: the art comes in the order given and a
// failure's line in its picture's turn, whether standard output is a pipe or a regular file (which
// is written from the run's own thread).
TEST_F(CliTest, ManySmallPicturesToStandardOutputKeepTheirOrder) {
    QImage black(3, 3, QImage::Format_RGB32);
    black.fill(Qt::black);  // "@@" twice: told apart from the small picture's text
    const QByteArray blackText = "@@\r\n@@\r\n\r\n";
    QStringList arguments = {"-q", "-j", "2", "-r", " .:+H#W@", "-o", "-"};
    QByteArray before, after;  // the art of the pictures before the missing one, and after
    for (int i = 1; i <= 150; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'));
        arguments << name;
        if (i == 40) continue;
        Picture(name, i % 7 == 0 ? black : kSmall);
        (i < 40 ? before : after) += i % 7 == 0 ? blackText : kSmallText;
    }
    const QByteArray missing = "glyphcaster-cli: p040.png: No such file or directory\n";
    const Ran piped = Run(arguments);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.out, before + after);
    EXPECT_EQ(piped.err, missing);

    // Both streams into one file: the line comes between the art before and after.
    const QString file = At("art.txt");
    const Ran intoAFile = Run(arguments, {}, [&file] {
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(99);
    });
    EXPECT_EQ(intoAFile.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(file), before + missing + after);
}

// A page as a browser gets it: valid HTML by a validator (tidy reports no error and no warning),
// with and without backgrounds, for a name with markup characters and a picture of many colours;
// its rows spaced by the cell ratio, read back from its style sheet.
TEST_F(CliTest, PagesAreValidAndSpaceTheirRowsByTheCellRatio) {
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) GTEST_SKIP() << "tidy is not installed (scripts/install-deps installs it)";
    QImage colours(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) & 255));
    Picture("a<&\"b>.png", colours);
    const struct {
        QStringList extra;
        const char* lineHeight;
    } cases[] = {{{}, "2ch"}, {{"--background"}, "2ch"}, {{"--cell-ratio", "1.25"}, "1.25ch"}};
    for (const auto& c : cases) {
        QDir(At("out")).removeRecursively();
        const Ran ran = Run(QStringList{"-q", "-w", "60", "-f", "html", "-o", "out"} + c.extra +
                            QStringList{"a<&\"b>.png"});
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        QProcess check;
        check.start(tidy, {"-q", "-e", At("out/a<&\"b>.html")});
        ASSERT_TRUE(check.waitForFinished(60'000));
        EXPECT_EQ(check.exitCode(), 0) << c.extra.join(' ').toStdString() << ": "
                                       << check.readAllStandardError().toStdString();
        const QByteArray page = ReadFileBytes(At("out/a<&\"b>.html"));
        const QRegularExpressionMatch css =
            QRegularExpression(QStringLiteral("pre\\{[^}]*line-height:([^;}]*)"))
                .match(QString::fromUtf8(page));
        ASSERT_TRUE(css.hasMatch());
        EXPECT_EQ(css.captured(1), QLatin1String(c.lineHeight));
    }
}

// -w COLS: 400 x 300 at 80 columns with cells twice as tall as wide keeps the picture's
// proportions with 80 x 300 / (400 x 2) = 30 rows; a cell ratio of 1 gives 60.
TEST_F(CliTest, WidthScalesToColumnsKeepingTheProportions) {
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    Picture("wide.png", grey);
    const struct {
        QStringList extra;
        int rows;
    } cases[] = {{{}, 30}, {{"--cell-ratio", "1"}, 60}, {{"--cell-ratio", "2.5"}, 24}};
    for (const auto& c : cases) {
        const Ran ran = Run(QStringList{"-w", "80", "-o", "-", "wide.png"} + c.extra);
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        const QList<QByteArray> lines = ran.out.split('\n');
        ASSERT_EQ(lines.size(), c.rows + 2) << c.extra.join(' ').toStdString();  // + "\r\n" + end
        EXPECT_EQ(lines.first(), QByteArray(80, ':') + '\r');  // grey 128: ":" of the default ramp
    }
}

// A ramp's characters are what a reader sees (a base with its marks) and -w counts the columns
// a terminal gives them: every row of " .e̊" at -w 30 is 30 of its characters, of the CJK
// "　一二三" 15 (two columns each), of " 一" 15 cells with the space filled to two columns. One
// character per pixel (a text file's default) keeps the design's rule, a code point each: the
// 3 x 3 picture's black, white / white, grey 128 with " .e̊" (L = 4) are the ring alone, " " /
// " ", "e".
TEST_F(CliTest, ARampsCharactersAreWhatAReaderSeesAndTheWidthCountsColumns) {
    QImage photo(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 2, y * 2, x + y));
    Picture("photo.png", photo);
    const struct {
        const char* ramp;
        QStringList cells;
        int cellsPerRow;
    } rows[] = {
        {" .e\u030A", {" ", ".", "e\u030A"}, 30},
        {"\u3000\u4E00\u4E8C\u4E09", {"\u3000", "\u4E00", "\u4E8C", "\u4E09"}, 15},
        {" \u4E00", {"  ", "\u4E00"}, 15},
    };
    for (const auto& row : rows) {
        const Ran ran =
            Run({"-q", "-r", QString::fromUtf8(row.ramp), "-w", "30", "-o", "-", "photo.png"});
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        const QStringList lines = QString::fromUtf8(ran.out).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 30 * 90 / (120 * 2) + 2) << row.ramp;  // and "\r\n", the end
        for (const QString& line : lines.mid(0, lines.size() - 2)) {
            // Taken apart into the ramp's cells, longest first: the line is only those.
            int cells = 0;
            for (qsizetype at = 0; at < line.size(); ++cells) {
                qsizetype taken = 0;
                for (const QString& cell : row.cells)
                    if (line.mid(at, cell.size()) == cell) taken = qMax(taken, cell.size());
                ASSERT_GT(taken, 0) << row.ramp << ": " << line.toStdString();
                at += taken;
            }
            EXPECT_EQ(cells, row.cellsPerRow) << row.ramp << ": " << line.toStdString();
        }
    }
    Picture("small.png");
    EXPECT_EQ(Run({"-r", QString::fromUtf8(" .e\u030A"), "small.png"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(At("small.txt")), QByteArray("\u030A \r\n e\r\n\r\n"));
}

// The ramp at a width draws the whole picture: halves of white and black split the columns (or
// rows) in two equal halves, no column or row of the picture left out. With the default ramp
// white is a space and black "@"; 200 x 100 at cell ratio 2 is 10 x 2.5 -> 3 rows (2 x 0.5 ->
// 1); 100 x 200 at cell ratio 1 is 5 x 10 rows.
TEST_F(CliTest, TheRampAtAWidthDrawsTheWholePicture) {
    QImage across(200, 100, QImage::Format_RGB32);
    across.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) across.setPixel(x, y, qRgb(0, 0, 0));
    Picture("across.png", across);
    QImage down(100, 200, QImage::Format_RGB32);
    down.fill(Qt::white);
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 100; ++x) down.setPixel(x, y, qRgb(0, 0, 0));
    Picture("down.png", down);
    const QByteArray whiteRow5 = "     \r\n", blackRow5 = "@@@@@\r\n";
    const struct {
        QStringList arguments;
        QByteArray text;
    } cases[] = {
        {{"-w", "10", "across.png"}, QByteArray("     @@@@@\r\n").repeated(3) + "\r\n"},
        {{"-w", "2", "across.png"}, " @\r\n\r\n"},
        {{"-w", "5", "--cell-ratio", "1", "down.png"},
         whiteRow5.repeated(5) + blackRow5.repeated(5) + "\r\n"},
    };
    for (const auto& c : cases) {
        const QString result = At(c.arguments.last()).replace(".png", ".txt");
        QFile::remove(result);
        ASSERT_EQ(Run(QStringList{"-q"} + c.arguments).exitCode, 0)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(ReadFileBytes(result), c.text) << c.arguments.join(' ').toStdString();
    }
}

// A width whose scaled picture passes the pixel limit is refused as a too-large picture is, never
// a crash or an empty result: 5000 columns of a square at cell ratio 0.1 make 5000 x 10 / (10 x
// 0.1) rows; 5000 columns of a 2 x 1000 picture at ratio 0.1 make 5000 x 1000 / (2 x 0.1). The
// widest that fits, from one pixel more each way: (3161 + 1) x (31610 + 1) is within 100 million,
// (3162 + 1) x (31620 + 1) is not; (140 + 1) x (700000 + 1) is, (141 + 1) x (705000 + 1) is not.
TEST_F(CliTest, AWidthPastThePixelLimitIsRefused) {
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(Qt::gray);
    Picture("square.png", square);
    QImage thin(2, 1000, QImage::Format_RGB32);
    thin.fill(Qt::gray);
    Picture("thin.png", thin);
    const struct {
        QStringList arguments;
        const char* err;
    } cases[] = {
        // 5000 x 10 / (10 x 0.1) = 50000 rows. W columns take 10 W rows, one pixel a character:
        // 10 W^2 <= 100 million up to W = 3162.
        {{"-q", "-w", "5000", "--cell-ratio", "0.1", "square.png"},
         "glyphcaster-cli: square.png: at 5000 characters wide its result would be 5000 x 50000 "
         "characters, more than the 100 million this program converts; this picture is drawn at "
         "most 3162 characters wide this way\n"},
        // 5000 x 1000 / (2 x 0.1) = 25000000 rows. W columns take 5000 W rows: 5000 W^2 <= 100
        // million up to W = 141.
        {{"-q", "-w", "5000", "--cell-ratio", "0.1", "thin.png"},
         "glyphcaster-cli: thin.png: at 5000 characters wide its result would be 5000 x "
         "25000000 characters, more than the 100 million this program converts; this picture is "
         "drawn at most 141 characters wide this way\n"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(ran.err, c.err);
    }
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"square.png", "thin.png"}));
}

// --from-settings takes the window's stored size, ramp and output folder, and never writes them.
TEST_F(CliTest, TheWindowsStoredChoicesAreReadAndLeftAlone) {
    QImage black(9, 5, QImage::Format_RGB32);
    black.fill(Qt::black);
    Picture("pic.png", black);
    QDir(dir_.path()).mkdir("chosen");
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Corvane.ini");
    const QByteArray stored =
        "[Glyphcaster]\nOption=2\nCombo=\" X\"\nOption4=True\nOption5=False\n"
        "Output%20Folder=" +
        QFile::encodeName(At("chosen")) + "\n";
    WriteFileBytes(ini, stored);
    const QFileInfo before(ini);
    const Ran ran = Run({"--from-settings", "pic.png"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    // Halved, 9 x 5 rounds up to 5 x 3: two rows of four "X".
    EXPECT_EQ(ReadFileBytes(At("chosen/pic.txt")), QByteArray("XXXX\r\nXXXX\r\n\r\n"));
    EXPECT_EQ(ReadFileBytes(ini), stored);
    EXPECT_EQ(QFileInfo(ini).lastModified(), before.lastModified());
    EXPECT_FALSE(QFile::exists(ini + QStringLiteral(".lock")));

    // Options given win over the stored ones, as --help says; each number takes its upper limit
    // (the fourth ramp "   #" draws black as "#").
    const Ran given =
        Run({"--from-settings", "-s", "full", "--preset", "4", "-j", "256", "-o", "-", "pic.png"});
    EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, QByteArray("########\r\n").repeated(4) + "\r\n");

    // Both output choices off, a state the file can hold: as the window's Start, the output
    // folder must exist all the same (none stored is the desktop folder, or the home folder
    // without one, as in the window's box), and the results go beside the source.
    WriteFileBytes(ini,
                   "[Glyphcaster]\nOption4=False\nOption5=False\nCombo=\" X\"\n"
                   "Output%20Folder=" +
                       QFile::encodeName(At("gone")) + "\n");
    const Ran noFolder = Run({"--from-settings", "pic.png"});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_EQ(noFolder.err, "glyphcaster-cli: the stored Output Folder '" + At("gone").toUtf8() +
                                "' does not exist (the window refuses it too): choose another "
                                "there, or give -o DIR (see glyphcaster-cli --help)\n");
    EXPECT_FALSE(QFile::exists(At("pic.txt")));
    WriteFileBytes(ini, "[Glyphcaster]\nOption4=False\nOption5=False\nCombo=\" X\"\n");
    EXPECT_EQ(Run({"--from-settings", "pic.png"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(At("pic.txt")), QByteArray("XXXXXXXX\r\n").repeated(4) + "\r\n");

    // A stored width past the widest made is refused in the window's words; -w wins over it.
    WriteFileBytes(ini, "[Glyphcaster]\nOption5=True\nText%20Width=100000\n");
    const Ran tooWide = Run({"--from-settings", "pic.png"});
    EXPECT_EQ(tooWide.exitCode, 2);
    EXPECT_EQ(tooWide.err,
              "glyphcaster-cli: the stored Text Width is too wide: a width of 100000 "
              "characters is more than the 5000 this program makes (see "
              "glyphcaster-cli --help)\n");
    EXPECT_EQ(Run({"--from-settings", "-w", "8", "-o", "-", "pic.png"}).exitCode, 0);

    // The stored adjustments are taken too (black lifted to white: spaces), a bad one as its
    // default, never a refusal; one given here wins.
    WriteFileBytes(ini, "[Glyphcaster]\nCombo=\" X\"\nBrightness=100\nGamma=nan\nLevels=9:2\n");
    const Ran adjusted = Run({"--from-settings", "-w", "0", "-o", "-", "pic.png"});
    EXPECT_EQ(adjusted.exitCode, 0) << adjusted.err.toStdString();
    EXPECT_EQ(adjusted.out, QByteArray("        \r\n").repeated(4) + "\r\n");
    const Ran darker =
        Run({"--from-settings", "--brightness", "0", "-w", "0", "-o", "-", "pic.png"});
    EXPECT_EQ(darker.out, QByteArray("XXXXXXXX\r\n").repeated(4) + "\r\n");
    QFile::remove(ini);
}

// --from-settings takes the output choice as the window's Start does: a chosen folder that is gone
// is refused (never made), unless -o names another; and Keep Folders puts each result below the
// folder named on the line that it was found in, a picture named itself into the folder.
TEST_F(CliTest, StoredOutputChoicesAreTakenAsTheWindowTakesThem) {
    QImage black(9, 5, QImage::Format_RGB32);
    black.fill(Qt::black);
    Picture("shots/day1/a.png", black);
    Picture("shots/day2/a.png", black);
    Picture("loose.png", black);
    QDir(dir_.path()).mkdir("out");
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Corvane.ini");
    const auto store = [&](const QByteArray& folder, const char* keepFolders) {
        WriteFileBytes(ini,
                       "[Glyphcaster]\nCombo=\" X\"\nOption4=True\nOption5=False\n"
                       "Output%20Folder=" +
                           QFile::encodeName(At(QString::fromLatin1(folder))) +
                           "\nKeep%20Folders=" + keepFolders + "\n");
    };
    const QByteArray art = QByteArray("XXXXXXXX\r\n").repeated(4) + "\r\n";

    store("gone", "False");
    const Ran gone = Run({"--from-settings", "loose.png"});
    EXPECT_EQ(gone.exitCode, 2);
    EXPECT_TRUE(gone.err.startsWith("glyphcaster-cli: the stored Output Folder '" +
                                    At("gone").toUtf8() + "' does not exist"))
        << gone.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(At("gone")));
    EXPECT_EQ(Run({"--from-settings", "-o", "given", "loose.png"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(At("given/loose.txt")), art);

    store("out", "True");
    const Ran kept = Run({"--from-settings", "shots", "loose.png"});
    EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_EQ(EntriesOf(At("out")), QStringList({"day1", "day2", "loose.txt"}));
    EXPECT_EQ(ReadFileBytes(At("out/day1/a.txt")), art);
    EXPECT_EQ(ReadFileBytes(At("out/day2/a.txt")), art);

    // Without it, the two pictures of one name share the folder, the second numbered.
    testing::EmptyFolder(At("out"));
    store("out", "False");
    EXPECT_EQ(Run({"--from-settings", "shots", "loose.png"}).exitCode, 0);
    EXPECT_EQ(EntriesOf(At("out")), QStringList({"a (2).txt", "a.txt", "loose.txt"}));
    QFile::remove(ini);
}

// The settings file is read for --from-settings only, and never in a way that waits: a pipe in its
// place is the reason --from-settings gives, and holds up nothing else.
TEST_F(CliTest, OnlyFromSettingsReadsTheSettingsFileAndAPipeThereIsNamed) {
    Picture("pic.png");
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Corvane.ini");
    ASSERT_FALSE(QFileInfo::exists(ini));
    QDir().mkpath(QFileInfo(ini).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    const Ran version = Run({"--version"});
    const Ran plain = Run({"-q", "pic.png"});
    const Ran stored = Run({"--from-settings", "pic.png"});
    QFile::remove(ini);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(stored.exitCode, 2);
    EXPECT_EQ(stored.FirstErrorLine(),
              QStringLiteral("glyphcaster-cli: --from-settings: Cannot read the settings file "
                             "\"%1\": it is not a regular file. (see glyphcaster-cli --help)")
                  .arg(ini));
}

// Names reach the terminal quoted as GNU ls quotes them, control characters as escapes: a name
// cannot clear the screen, retitle the window or forge a line of its own.
TEST_F(CliTest, NamesWithControlCharactersArePrintedQuoted) {
    const struct {
        QString name;
        const char* shown;
    } cases[] = {
        {QStringLiteral("evil\x1b]0;TITLE\x07\x1b[2J.png"),
         "'evil'$'\\033'']0;TITLE'$'\\007\\033''[2J.png'"},
        {QStringLiteral("a\nglyphcaster-cli: forged.png"),
         "'a'$'\\012''glyphcaster-cli: forged.png'"},
        {QStringLiteral("it's\t.png"), "'it'\\''s'$'\\011''.png'"},
        {QStringLiteral("plain name.png"), "plain name.png"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run({"-q", c.name});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.err,
                  QByteArray("glyphcaster-cli: ") + c.shown + ": No such file or directory\n");
    }
}

// A name given as bytes that are not UTF-8 names its file, and the result is named after it.
TEST_F(CliTest, ANameThatIsNotUtf8IsOpenedByItsBytes) {
    const QByteArray folder = QFile::encodeName(dir_.path());
    const QImage small = kSmall;
    ASSERT_TRUE(small.save(dir_.filePath("ascii.png")));
    ASSERT_EQ(::rename((folder + "/ascii.png").constData(), (folder + "/caf\xE9.png").constData()),
              0);
    QProcess shell;
    shell.setWorkingDirectory(dir_.path());
    shell.start(QStringLiteral("/bin/sh"),
                {"-c", "exec \"$0\" -r ' .:+H#W@' \"$(printf 'caf\\351.png')\"", kCli});
    ASSERT_TRUE(shell.waitForFinished(30'000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(::access((folder + "/caf\xE9.txt").constData(), F_OK), 0);
}

// A picture named without a dot gets its name and the format's extension, not a hidden ".txt".
TEST_F(CliTest, APictureNamedWithoutADotKeepsItsName) {
    Picture("README");
    const Ran ran = Run({"-r", " .:+H#W@", "README"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(EntriesOf(dir_.path()), QStringList({"README", "README.txt"}));
    EXPECT_EQ(ReadFileBytes(At("README.txt")), kSmallText);
}

// Results named at the file name limit (255 bytes) are written, in their turn and ahead of it,
// whatever the characters; a second picture of that name in a run, whose " (2)" would pass the
// limit, fails with the reason.
TEST_F(CliTest, ResultsNamedAtTheLimitAreWritten) {
    const QStringList stems = {QString(251, u'a'), QString(251, u'b'),
                               "c" + QString(125, QChar(0x00e9))};
    QStringList pictures, results;
    for (const QString& stem : stems) {
        pictures << Picture("in/" + stem + ".png");
        results << stem + ".txt";
        ASSERT_EQ(QFile::encodeName(results.last()).size(), 255);
    }
    QDir(dir_.path()).mkpath("out");
    const Ran ran = Run(QStringList{"-j", "2", "-r", " .:+H#W@", "-o", "out"} + pictures);
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(EntriesOf(At("out")), results);
    for (const QString& result : results) EXPECT_EQ(ReadFileBytes(At("out/" + result)), kSmallText);

    const QString sameName = Picture("in2/" + stems.first() + ".png");
    const Ran again = Run({"-r", " .:+H#W@", "-o", "out", pictures.first(), sameName});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.FirstErrorLine().endsWith(" (2).txt\": File name too long"))
        << again.err.toStdString();
    EXPECT_EQ(EntriesOf(At("out")), results);
}

// Any adjustment takes the place of a way's own tone fit: braille of dark greys (10, 30, 50, 70,
// a cell of 2 x 4 pixels each) keeps its lightest fifth as paper by its own fit (10 and 30
// raised, 50 and 70 not); lifted by one step of brightness (2.55: 13, 33, 53, 73, each more ink
// than paper) the tones are taken as they are, and every dot is raised. The adjustments change
// the colours of coloured results too.
TEST_F(CliTest, AnyAdjustmentTakesThePlaceOfTheWaysOwnToneFit) {
    QImage dark(8, 4, QImage::Format_RGB32);
    const int greys[4] = {10, 30, 50, 70};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) dark.setPixel(x, y, testing::Grey(greys[x / 2]));
    Picture("dark.png", dark);
    const QStringList braille = {"--symbols", "braille", "--dither", "none", "-w", "0", "-o", "-"};
    const Ran own = Run(braille + QStringList{"dark.png"});
    EXPECT_EQ(QString::fromUtf8(own.out), QStringLiteral("\u28FF\u28FF\u2800\u2800\r\n\r\n"));
    const Ran adjusted = Run(braille + QStringList{"--brightness", "1", "dark.png"});
    EXPECT_EQ(QString::fromUtf8(adjusted.out), QStringLiteral("\u28FF\u28FF\u28FF\u28FF\r\n\r\n"));
    // A page's colours: the pixel of grey 50 as 50 + 255 x 0.4 = 152 (#989898).
    const Ran page = Run({"-f", "html", "-w", "0", "--brightness", "40", "-o", "-", "dark.png"});
    EXPECT_TRUE(page.out.contains("#989898")) << page.out.toStdString();
    EXPECT_FALSE(Run({"-f", "html", "-w", "0", "-o", "-", "dark.png"}).out.contains("#989898"));
}

// Art drawn from several pixels per character, asked for at one character per pixel (-w 0, or a
// txt file's default), draws one of its parts per pixel across, as the help says: a 10 x 8
// picture gives 5 braille characters across (2 pixels each) and round(5 x 8 / (10 x 2)) = 2
// rows; shapes, 4 pixels each, 3 across (10 / 4, rounded) and round(3 x 8 / 20) = 1 row; blocks
// 5 x 2; the ramp one character per pixel but the first row and column, 9 x 7.
TEST_F(CliTest, PartsPerPixelWhereOneCharacterPerPixelIsAsked) {
    Picture("ten.png", QImage(10, 8, QImage::Format_RGB32));
    const struct {
        QStringList arguments;
        int columns, rows;
    } rows[] = {
        {{"--symbols", "braille", "-w", "0"}, 5, 2},
        {{"--symbols", "braille"}, 5, 2},
        {{"--symbols", "blocks", "-w", "0"}, 5, 2},
        {{"--symbols", "shapes", "-w", "0"}, 3, 1},
        {{"-w", "0"}, 9, 7},
    };
    for (const auto& row : rows) {
        const Ran ran = Run(row.arguments + QStringList{"-o", "-", "ten.png"});
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        QList<QByteArray> lines = ran.out.split('\n');
        ASSERT_GE(lines.size(), 2);
        lines = lines.mid(0, lines.size() - 2);  // the result's closing empty line
        EXPECT_EQ(lines.size(), row.rows) << row.arguments.join(' ').toStdString();
        for (const QByteArray& line : lines)
            EXPECT_EQ(QString::fromUtf8(line).chopped(1).toUcs4().size(), row.columns)
                << row.arguments.join(' ').toStdString();
    }
}

// Paths on the input are taken as they come: a picture is converted while the input is still
// open (a slow `find`, a producer that waits for the results), and a path too long, met after
// others, ends the reading there with wrong usage, the others' results kept.
TEST_F(CliTest, PathsOnTheInputAreConvertedAsTheyCome) {
    Picture("a.png");
    Picture("b.png");
    QProcess cli;
    cli.setWorkingDirectory(dir_.path());
    cli.start(kCli, {"-q", "-r", " .:+H#W@", "-o", ".", "-"});
    ASSERT_TRUE(cli.waitForStarted(5000));
    cli.write("a.png\n");
    // Its result comes before the input has anything more, let alone its end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(At("a.txt")); }, 20'000));
    cli.write("b.png\n" + QByteArray(5000, 'x') + "\nnever.png\n");
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(30'000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_EQ(cli.readAllStandardError(),
              "glyphcaster-cli: a path read from the input is longer than 4096 bytes\n");
    EXPECT_EQ(ReadFileBytes(At("a.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(At("b.txt")), kSmallText);
}

// However many pictures are converted at once, each path that has come is converted while the
// input stays open and brings nothing more: a producer that sends a batch and waits for its
// results is never left waiting for the last of them.
TEST_F(CliTest, EachPathThatCameIsConvertedWithoutWaitingForTheNext) {
    Picture("a.png");
    Picture("b.png");
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(jobs);
        const QString out = At(QStringLiteral("out") + jobs);
        QProcess cli;
        cli.setWorkingDirectory(dir_.path());
        cli.start(kCli, {"-q", "-j", jobs, "-r", " .:+H#W@", "-o", out, "-"});
        ASSERT_TRUE(cli.waitForStarted(5000));
        cli.write("a.png\nb.png\n");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(out + "/a.txt") && QFile::exists(out + "/b.txt"); }, 20'000))
            << testing::EntriesOf(out).join(", ").toStdString();
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(30'000));
        EXPECT_EQ(cli.exitCode(), 0);
        EXPECT_EQ(ReadFileBytes(out + "/b.txt"), kSmallText);
    }
}

// Ctrl-C while the run waits for the input's next path is an interrupt like any other: the
// results so far kept, the closing line says so, exit status 130.
TEST_F(CliTest, AnInterruptWhileTheInputIsAwaitedEndsTheRunAsInterrupted) {
    Picture("a.png");
    QProcess cli;
    cli.setWorkingDirectory(dir_.path());
    cli.start(kCli, {"-r", " .:+H#W@", "-o", ".", "-"});
    ASSERT_TRUE(cli.waitForStarted(5000));
    cli.write("a.png\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(At("a.txt")); }, 20'000));
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(30'000));
    EXPECT_EQ(cli.exitCode(), 130);
    EXPECT_TRUE(cli.readAllStandardError().trimmed().endsWith(", interrupted"));
    EXPECT_EQ(ReadFileBytes(At("a.txt")), kSmallText);
}

// Ctrl-C while a result waits for its group, written but not yet in place: it is put in place on
// the way out, and the closing line counts it. The run is driven here, its event loop turned one
// step at a time until the result is written, and interrupted before another step could put it in
// place and tell it.
TEST(CliInterrupt, AResultPutInPlaceOnTheWayOutIsCounted) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    testing::SavePng(kSmall, dir.filePath("a.png"));
    const cli::CommandLine line = cli::ParseCommandLine(
        {"glyphcaster-cli", "-r", " .:+H#W@", "-o", out, dir.filePath("a.png")});
    ASSERT_TRUE(line.usageError.isEmpty()) << line.usageError.toStdString();
    const std::atomic<bool> notInterrupted{false};
    char* said = nullptr;
    std::size_t saidSize = 0;
    std::FILE* errors = ::open_memstream(&said, &saidSize);
    int exitCode = -1;
    {
        cli::CliConversion run(
            line.options,
            std::make_unique<cli::PictureSource>(line.options, -1, notInterrupted, -1, 3), errors,
            false, false);
        QObject::connect(&run, &cli::CliConversion::finished, [&](int code) { exitCode = code; });
        run.Start();
        const QDeadlineTimer deadline(20'000);
        while (testing::UnnamedFilesIn(out) == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_FALSE(deadline.hasExpired());
        run.Interrupt();
    }
    std::fclose(errors);
    const QString closing = QString::fromUtf8(said, qsizetype(saidSize));
    std::free(said);
    EXPECT_EQ(exitCode, 130);
    EXPECT_TRUE(closing.startsWith("glyphcaster-cli: 1 converted, 0 failed, "))
        << closing.toStdString();
    EXPECT_TRUE(closing.endsWith(", interrupted\n")) << closing.toStdString();
    EXPECT_EQ(ReadFileBytes(out + "/a.txt"), kSmallText);
}

// Paths on the input are bounded: an endless line is refused, not read into memory.
TEST_F(CliTest, APathOnTheInputLongerThanTheSystemTakesIsRefused) {
    const Ran ran = Run({"-"}, QByteArray(5000, 'a'));
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_EQ(ran.err, "glyphcaster-cli: a path read from the input is longer than 4096 bytes\n");
}

// A folder of the tree that cannot be listed is named with its reason and the run fails; the
// rest is converted.
TEST_F(CliTest, AFolderThatCannotBeListedIsReported) {
    Picture("tree/ok.png");
    Picture("tree/locked/hidden.png");
    for (const char* path : {"", "tree", "tree/locked"})
        ::chmod(QFile::encodeName(At(path)).constData(), 0777);
    ::chmod(QFile::encodeName(At("tree/ok.png")).constData(), 0644);
    ::chmod(QFile::encodeName(At("tree/locked")).constData(), 0);
    // Run as nobody when the tests run as root, whom no folder's rights stop.
    const Ran ran = Run({"-q", "-r", " .:+H#W@", "tree"}, {}, [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    });
    ::chmod(QFile::encodeName(At("tree/locked")).constData(), 0755);
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err, "glyphcaster-cli: tree/locked: Permission denied\n");
    EXPECT_EQ(ReadFileBytes(At("tree/ok.txt")), kSmallText);
}

// Paths on the input that cannot be opened as pictures (checked before any work on them) fail
// each with the words of a picture's loading, in list order between the pictures converted.
TEST_F(CliTest, PathsThatCannotBeOpenedFailEachInTheirPlace) {
    Picture("a.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(At("pipe.png")).constData(), 0644), 0);
    const Ran ran = Run({"-j2", "-r", " .:+H#W@", "-o", "-", "-"},
                        "a.png\nmissing.png\npipe.png\n/dev/null\na.png\n");
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.out, kSmallText + kSmallText);
    const QList<QByteArray> lines = ran.err.split('\n');
    ASSERT_GE(lines.size(), 4) << ran.err.toStdString();
    EXPECT_EQ(lines.mid(0, 3), QList<QByteArray>({
                                   "glyphcaster-cli: missing.png: No such file or directory",
                                   "glyphcaster-cli: pipe.png: it is not a regular file",
                                   "glyphcaster-cli: /dev/null: it is not a regular file",
                               }));
    EXPECT_TRUE(lines[3].startsWith("glyphcaster-cli: 2 converted, 3 failed, "))
        << lines[3].toStdString();
}

// Ctrl-C while a reader has stopped reading standard output: the program still ends at once.
TEST_F(CliTest, AnInterruptEndsTheRunWhileStandardOutputIsBlocked) {
    QImage big(1500, 1200, QImage::Format_RGB32);
    big.fill(qRgb(90, 90, 90));
    Picture("big.png", big);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    QProcess cli;
    cli.setWorkingDirectory(dir_.path());
    cli.setChildProcessModifier([&pipe] { ::dup2(pipe[1], STDOUT_FILENO); });
    cli.start(kCli, {"-q", "-o", "-", "big.png"});
    ::close(pipe[1]);
    // The gate: the pipe is full, so the program's write waits for a reader that never comes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int queued = 0;
            return ::ioctl(pipe[0], FIONREAD, &queued) == 0 && queued >= 65536;
        },
        30'000));
    ::kill(pid_t(cli.processId()), SIGINT);
    EXPECT_TRUE(cli.waitForFinished(5000));
    EXPECT_EQ(cli.exitCode(), 130);
    ::close(pipe[0]);
}

#ifdef GLYPHCASTER_SYSCALL_ORDER
// The command line run in folder with the preloaded library that notes its writes, syncs and
// renames (tests/tools/syscall_order.cpp), told by these variables. Its exit status, or -1 when
// it was killed.
int RunNotingCalls(const QString& folder, const QStringList& arguments,
                   const QMap<QString, QString>& variables) {
    QProcess cli;
    cli.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", QStringLiteral(GLYPHCASTER_SYSCALL_ORDER));
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    cli.setProcessEnvironment(environment);
    cli.start(kCli, arguments);
    if (!cli.waitForFinished(30'000)) return -2;
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

// Each result's data is synced after it was last written and before its name takes the result's
// place, so a power cut leaves the earlier result or the whole new one, never an empty file under
// the result's name. Results are put in place in groups: a group's files synced (each, or the
// whole file system at once), renamed in list order (also those written ahead of their turn by
// several jobs), then their folder synced before anything more is synced, so what a power cut
// leaves is the list's first results up to the last group put in place.
TEST_F(CliTest, EachResultIsSyncedBeforeItIsRenamedIntoPlaceInListOrder) {
    const QStringList names = {"a", "b", "c", "d", "e"};
    for (const QString& name : names) Picture(name + ".png");
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(jobs);
        const QString out = At(QStringLiteral("out") + jobs);
        QDir().mkdir(out);
        const QString log = At(QStringLiteral("calls%1.log").arg(jobs));
        QStringList arguments = {"-q", "-j", jobs, "-o", out};
        for (const QString& name : names) arguments << name + ".png";
        ASSERT_EQ(RunNotingCalls(dir_.path(), arguments, {{"SYSCALL_ORDER_LOG", log}}), 0);
        const QList<QByteArray> calls = ReadFileBytes(log).trimmed().split('\n');
        QSet<QByteArray> synced;  // inodes whose data was synced since their last write
        QSet<QByteArray> written;
        QStringList renamed;
        bool renamesUnsynced = false;  // renamed, and the folder not synced since
        for (const QByteArray& call : calls) {
            const QList<QByteArray> words = call.split(' ');
            const QByteArray& what = words.first();
            if (what == "write") {
                synced.remove(words.value(1));
                written.insert(words.value(1));
            } else if (call.startsWith("fsync folder") || call.startsWith("fdatasync folder")) {
                renamesUnsynced = false;
            } else if (what == "fsync" || what == "fdatasync" || what == "syncfs") {
                EXPECT_FALSE(renamesUnsynced)
                    << "a group's folder was not synced before " << call.toStdString();
                if (what == "syncfs") {
                    synced += written;
                } else {
                    synced.insert(words.value(1));
                }
            } else if (what == "rename") {
                EXPECT_TRUE(synced.contains(words.value(1))) << call.toStdString();
                renamesUnsynced = true;
                renamed << QFileInfo(QString::fromUtf8(words.value(3))).completeBaseName();
            }
        }
        EXPECT_FALSE(renamesUnsynced) << "the last group's folder was not synced";
        EXPECT_EQ(renamed, names) << ReadFileBytes(log).toStdString();
    }
}
// When a group's sync of the whole file system fails, each file is synced on its own, which says
// which of them (if any) the failure was about: here none, so every result is put in place, each
// synced before its rename.
TEST_F(CliTest, AFailedSyncOfTheFileSystemFallsBackToEachFilesOwn) {
    const QStringList names = {"a", "b", "c"};
    for (const QString& name : names) Picture(name + ".png");
    QDir(dir_.path()).mkdir("out");
    const QString log = At("calls.log");
    EXPECT_EQ(RunNotingCalls(dir_.path(),
                             {"-q", "-r", " .:+H#W@", "-o", "out", "a.png", "b.png", "c.png"},
                             {{"SYSCALL_ORDER_LOG", log}, {"SYSCALL_ORDER_SYNCFS_FAILS", "1"}}),
              0);
    for (const QString& name : names)
        EXPECT_EQ(ReadFileBytes(At("out/") + name + ".txt"), kSmallText);
    QSet<QByteArray> synced;
    for (const QByteArray& call : ReadFileBytes(log).trimmed().split('\n')) {
        const QList<QByteArray> words = call.split(' ');
        if (words.first() == "fsync" && words.value(1) != "folder") synced.insert(words.value(1));
        if (words.first() == "rename") {
            EXPECT_TRUE(synced.contains(words.value(1))) << call.toStdString();
        }
    }
}

// A folder a tree of results makes has its name synced into its parent before a result is put in
// it, and so has the -o folder and each folder above it made for it: after a power cut a result
// that has its name is there with the folders above it.
TEST_F(CliTest, FoldersMadeForResultsAreSyncedBeforeResultsGoIntoThem) {
    Picture("P/x/y/pic.png");
    const QString log = At("calls.log");
    ASSERT_EQ(RunNotingCalls(dir_.path(), {"-q", "--tree", "P", "-o", "made/out", "P"},
                             {{"SYSCALL_ORDER_LOG", log}}),
              0);
    ASSERT_TRUE(QFile::exists(At("made/out/x/y/pic.txt")));
    const auto inode = [this](const QString& folder) {
        struct stat info {};
        ::stat(QFile::encodeName(At(folder)).constData(), &info);
        return QByteArray::number(qulonglong(info.st_ino));
    };
    const QList<QByteArray> calls = ReadFileBytes(log).trimmed().split('\n');
    const qsizetype rename =
        std::find_if(calls.begin(), calls.end(),
                     [](const QByteArray& call) { return call.startsWith("rename "); }) -
        calls.begin();
    const QList<QByteArray> before = calls.mid(0, rename);
    for (const char* parent : {".", "made", "made/out", "made/out/x"})
        EXPECT_TRUE(before.contains("fsync folder " + inode(parent)))
            << parent << "\n"
            << ReadFileBytes(log).toStdString();
}

// A sync of the whole file system tells only the write errors no other program's sync has seen
// first: each file of a group is asked for its own as well, and a picture whose data could not be
// written back fails with the reason, its result never given its name.
TEST_F(CliTest, AWriteErrorTheFileSystemsSyncMissedFailsThatPicture) {
    QStringList arguments = {"-j", "4", "-o", "out"};
    for (const char* name : {"a", "b", "c", "d"})
        arguments << Picture(QLatin1String(name) + ".png");
    QDir(dir_.path()).mkdir("out");
    const QString log = At("calls.log");
    EXPECT_EQ(RunNotingCalls(dir_.path(), arguments,
                             {{"SYSCALL_ORDER_LOG", log},
                              {"SYSCALL_ORDER_SYNCFS_FINDS_NOTHING", "1"},
                              {"SYSCALL_ORDER_FILE_SYNCS_FAIL", "1"}}),
              1);
    EXPECT_EQ(EntriesOf(At("out")), QStringList());
}

// A group of results is finished only when its folder is synced, and a folder made for results
// only when its name is synced into its parent: where a sync fails, each picture concerned fails
// with the reason (a folder made for it is removed again), and an -o folder that cannot be made
// so is wrong usage, as any other.
TEST_F(CliTest, AFolderThatCannotBeSyncedFailsItsPictures) {
    Picture("a.png");
    Picture("b.png");
    Picture("P/x/pic.png");
    QDir(dir_.path()).mkpath("out1");
    QDir(dir_.path()).mkpath("out2");
    const struct {
        QStringList arguments;
        int exitCode;
        QStringList errors;  // standard error's lines, the closing one left out
        const char* gone;    // what the run must not leave
    } cases[] = {
        {{"-o", "out1", "a.png", "b.png"},
         1,
         {"glyphcaster-cli: a.png: Cannot write \"out1/a.txt\": its folder could not be synced: "
          "Input/output error",
          "glyphcaster-cli: b.png: Cannot write \"out1/b.txt\": its folder could not be synced: "
          "Input/output error"},
         nullptr},
        {{"--tree", "P", "-o", "out2", "P"},
         1,
         {"glyphcaster-cli: P/x/pic.png: Cannot write \"out2/x\": its name could not be synced "
          "into its folder: Input/output error"},
         "out2/x"},
        {{"-o", "new/deeper", "a.png"},
         2,
         {"glyphcaster-cli: cannot make the output folder 'new/deeper': 'new': its name could "
          "not be synced into its folder: Input/output error"},
         "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess cli;
        cli.setWorkingDirectory(dir_.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", QStringLiteral(GLYPHCASTER_SYSCALL_ORDER));
        environment.insert("SYSCALL_ORDER_FOLDER_SYNCS_FAIL", "1");
        cli.setProcessEnvironment(environment);
        cli.start(kCli, c.arguments);
        ASSERT_TRUE(cli.waitForFinished(30'000));
        EXPECT_EQ(cli.exitCode(), c.exitCode);
        QStringList said = QString::fromUtf8(cli.readAllStandardError()).split('\n');
        said.removeAll(QString());
        if (c.exitCode == 1) said.removeLast();  // the closing line
        EXPECT_EQ(said, c.errors);
        if (c.gone) {
            EXPECT_FALSE(QFileInfo::exists(At(c.gone))) << c.gone;
        }
    }
}

// A crash at any of the run's syncs and renames, one run killed at each in turn: the results
// present are always the list's first ones (a broken picture has none), each complete; the only
// other files are writes' own marked files, never a result's name.
TEST_F(CliTest, ACrashAtAnyMomentLeavesTheFirstResultsEachComplete) {
    const QStringList names = {"a", "b", "broken", "d", "e", "f"};
    for (const QString& name : names) {
        if (name == "broken") {
            WriteFileBytes(At("broken.png"), "not a picture");
        } else {
            Picture(name + ".png");
        }
    }
    const QStringList results = {"a.txt", "b.txt", "d.txt", "e.txt", "f.txt"};
    for (const char* jobs : {"2", "4"}) {
        bool ranToTheEnd = false;
        for (int killAt = 1; !ranToTheEnd && killAt < 100; ++killAt) {
            SCOPED_TRACE(
                QStringLiteral("-j%1, killed at call %2").arg(jobs).arg(killAt).toStdString());
            const QString out = At(QStringLiteral("out-%1-%2").arg(jobs).arg(killAt));
            QDir().mkdir(out);
            QStringList arguments = {"-q", "-j", jobs, "-r", " .:+H#W@", "-o", out};
            for (const QString& name : names) arguments << name + ".png";
            const int exitCode = RunNotingCalls(
                dir_.path(), arguments, {{"SYSCALL_ORDER_KILL_AT", QString::number(killAt)}});
            ASSERT_NE(exitCode, -2) << "the run did not end";
            ranToTheEnd = exitCode >= 0;
            QStringList present;
            for (const QString& file : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
                if (file.endsWith(QLatin1String(kTempMark))) continue;
                present << file;
                EXPECT_EQ(ReadFileBytes(out + '/' + file), kSmallText) << file.toStdString();
            }
            present.sort();
            EXPECT_EQ(present, results.mid(0, present.size()));
            if (ranToTheEnd) {
                EXPECT_EQ(exitCode, 1);  // the broken picture
                EXPECT_EQ(present, results);
            }
        }
        EXPECT_TRUE(ranToTheEnd);
    }
}
#endif

// --tree keeps the pictures' folders under -o: pictures of one name in different folders never
// share a result, and a picture outside the base is refused, never written outside -o.
TEST_F(CliTest, TheTreeKeepsEachPicturesFolder) {
    for (const char* name :
         {"P/a/IMG.png", "P/b/IMG.png", "P/c/nested/deep/IMG.png", "P/top.png", "Q/outside.png"})
        Picture(name);
    QDir(dir_.path()).mkdir("out");
    const Ran ran = Run({"-q", "--tree", "P", "-o", "out", "P", "Q/outside.png"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err,
              "glyphcaster-cli: Q/outside.png: it is not inside the --tree folder "
              "\"P\"\n");
    QStringList results;
    QDirIterator walk(At("out"), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) results << QDir(At("out")).relativeFilePath(walk.next());
    results.sort();
    EXPECT_EQ(results, QStringList({"a/IMG.txt", "b/IMG.txt", "c/nested/deep/IMG.txt", "top.txt"}));
    // A second run over one folder replaces only that folder's results.
    EXPECT_EQ(Run({"-q", "--tree", "P", "-o", "out", "P/b"}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(At("out/b/IMG (2).txt")));
    EXPECT_EQ(Run({"--tree", "P", "P/top.png"}).err,
              "glyphcaster-cli: --tree needs --output DIR, the folder the tree is made in (see "
              "glyphcaster-cli --help)\n");
}

// A tree names each picture from its own folder alone: runs that each convert one picture of a
// folder (tasks of an array, parallel with one process per file) give every picture the result a
// run over the whole folder gives it, and no two pictures one result, whatever their names' case
// or bytes.
TEST_F(CliTest, TreeResultsAreTheSameWhicheverRunConvertsThem) {
    QImage dark(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    Picture("P/d/IMG_0001.JPG", dark);
    Picture("P/d/IMG_0001.png");
    Picture("P/d/IMG_0002.png");
    Picture("P/A/x.png", dark);
    Picture("P/a/x.png");
    QDir(dir_.path()).mkpath("P/odd");
    // Folders named by bytes that are no UTF-8, given through a shell as a script would.
    const QByteArray base = QFile::encodeName(dir_.path());
    for (const char* odd : {"P/d\\377", "P/d\\376"}) {
        QProcess shell;
        shell.setWorkingDirectory(dir_.path());
        shell.start("/bin/sh",
                    {"-c", QStringLiteral("d=$(printf '%1'); mkdir \"$d\" && cp P/a/x.png "
                                          "\"$d/x.png\"")
                               .arg(QLatin1String(odd))});
        ASSERT_TRUE(shell.waitForFinished(10'000));
    }
    // Each result's path, by its bytes, and content, as find and od show them.
    auto treeOf = [&](const QString& out) {
        QProcess find;
        find.setWorkingDirectory(At(out));
        find.start("/bin/sh", {"-c",
                               "find . -type f -exec sh -c 'printf \"%s \" \"$1\"; od -An -c "
                               "\"$1\" | tr -s \" \\n\" \" \"; echo' _ {} \\; | LC_ALL=C sort"});
        EXPECT_TRUE(find.waitForFinished(10'000));
        return find.readAllStandardOutput();
    };
    // The folder scan does not enter folders whose names are no UTF-8: those are named here.
    auto convert = [&](const QString& out, const QString& pictures) {
        QProcess shell;
        shell.setWorkingDirectory(dir_.path());
        shell.start(
            "/bin/sh",
            {"-c", QStringLiteral("exec \"$0\" -q -r ' #' --tree P -o %1 %2").arg(out, pictures),
             kCli});
        EXPECT_TRUE(shell.waitForFinished(30'000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    };
    convert("whole", "P \"P/$(printf 'd\\377')/x.png\" \"P/$(printf 'd\\376')/x.png\"");
    for (const char* picture :
         {"P/d/IMG_0001.JPG", "P/d/IMG_0001.png", "P/d/IMG_0002.png", "P/a/x.png", "P/A/x.png",
          "\"P/$(printf 'd\\377')/x.png\"", "\"P/$(printf 'd\\376')/x.png\""})
        convert("split", QString::fromLatin1(picture));
    const QByteArray results = treeOf("split");
    EXPECT_EQ(results.toStdString(), treeOf("whole").toStdString());
    // "#" where the picture is not white, from pixel (1, 1) on.
    EXPECT_EQ(results.toStdString(),
              "./A/x.txt  # # \\r \\n \\r \\n \n"
              "./a/x.txt  # \\r \\n # \\r \\n \\r \\n \n"
              "./d/IMG_0001.JPG.txt  # # \\r \\n \\r \\n \n"
              "./d/IMG_0001.png.txt  # \\r \\n # \\r \\n \\r \\n \n"
              "./d/IMG_0002.txt  # \\r \\n # \\r \\n \\r \\n \n"
              "./d\376/x.txt  # \\r \\n # \\r \\n \\r \\n \n"
              "./d\377/x.txt  # \\r \\n # \\r \\n \\r \\n \n");
}

// Results and their folders are made below -o only: a link to a folder elsewhere, in the place of
// one of the tree's folders, is refused with its reason, and nothing is written through it.
TEST_F(CliTest, ATreeNeverWritesThroughALinkedFolder) {
    Picture("P/a/x.png");
    QDir(dir_.path()).mkpath("out");
    QDir(dir_.path()).mkpath("victim");
    ASSERT_TRUE(QFile::link("../victim", At("out/a")));
    const Ran ran = Run({"-q", "--tree", "P", "-o", "out", "P/a/x.png"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err,
              "glyphcaster-cli: P/a/x.png: Cannot write \"out/a\": it is a link; results "
              "are made below the output folder only\n");
    EXPECT_EQ(EntriesOf(At("victim")), QStringList());
}

// --update converts only what is new: a result newer than its picture is left alone, and the
// closing line counts what was skipped; art sent to standard output is always drawn.
TEST_F(CliTest, UpdateSkipsPicturesWhoseResultIsNewer) {
    for (const char* name : {"P/a.png", "P/b.png", "P/c.png"}) Picture(name);
    QDir(dir_.path()).mkdir("out");
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    for (const char* name : {"P/a.png", "P/b.png", "P/c.png"}) {
        QFile picture(At(name));
        ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
        ASSERT_TRUE(picture.setFileTime(past, QFileDevice::FileModificationTime));
    }
    auto closing = [](const Ran& ran) {
        return QString::fromUtf8(ran.err).section(u',', 0, 2);  // without the time
    };
    EXPECT_EQ(closing(Run({"-u", "-o", "out", "P"})),
              QStringLiteral("glyphcaster-cli: 3 converted, 0 skipped, 0 failed"));
    EXPECT_EQ(closing(Run({"-u", "-o", "out", "P"})),
              QStringLiteral("glyphcaster-cli: 0 converted, 3 skipped, 0 failed"));
    {
        QFile changed(At("P/b.png"));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                        QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(closing(Run({"-u", "-o", "out", "P"})),
              QStringLiteral("glyphcaster-cli: 1 converted, 2 skipped, 0 failed"));
    // Art asked for on standard output is shown whatever lies beside the picture: the result
    // there, newer than it, is not what the run makes.
    ASSERT_EQ(Run({"-q", "-u", "P/a.png"}).exitCode, 0);
    ASSERT_TRUE(QFile::exists(At("P/a.txt")));
    const Ran shown = Run({"-u", "-r", " .:+H#W@", "-o", "-", "P/a.png"});
    EXPECT_EQ(shown.out, kSmallText);
    EXPECT_EQ(closing(shown), QStringLiteral("glyphcaster-cli: 1 converted, 0 skipped, 0 failed"));
}

// With results of one name numbered (x.txt, "x (2).txt"), each picture is checked against the
// result it is written to, and a picture left out keeps its name: no picture takes another's
// result and none is left out for good. A result as old as its picture is converted again.
TEST_F(CliTest, UpdateChecksEachPictureAgainstItsOwnResult) {
    QImage dark(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    const QString a = Picture("a/x.png", dark), b = Picture("b/x.png");
    const QByteArray aText = "##\r\n\r\n", bText = "# \r\n #\r\n\r\n";
    auto setTime = [&](const QString& path, qint64 secondsAgo) {
        QFile file(At(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 - secondsAgo),
                                     QFileDevice::FileModificationTime));
    };
    auto closing = [](const Ran& ran) { return QString::fromUtf8(ran.err).section(u',', 0, 2); };
    const QStringList run = {"-u", "-r", " #", "-o", "out", "a/x.png", "b/x.png"};
    const struct {
        const char* what;
        std::function<void()> before;
        const char* closingLine;
        QByteArray x, x2;  // out/x.txt and out/x (2).txt afterwards
    } cases[] = {
        {"first run", [] {}, "glyphcaster-cli: 2 converted, 0 skipped, 0 failed", aText, bText},
        {"b changed",
         [&] {
             for (const char* r : {"out/x.txt", "out/x (2).txt"}) setTime(r, 100);
             setTime("a/x.png", 200);
             setTime("b/x.png", 50);
         },
         "glyphcaster-cli: 1 converted, 1 skipped, 0 failed", aText, bText},
        {"a run cut short before b",
         [&] {
             QFile::remove(At("out/x (2).txt"));
             setTime("out/x.txt", 100);
             for (const char* p : {"a/x.png", "b/x.png"}) setTime(p, 200);
         },
         "glyphcaster-cli: 1 converted, 1 skipped, 0 failed", aText, bText},
        {"results as old as their pictures",
         [&] {
             for (const char* p : {"a/x.png", "b/x.png", "out/x.txt", "out/x (2).txt"})
                 setTime(p, 100);
         },
         "glyphcaster-cli: 2 converted, 0 skipped, 0 failed", aText, bText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(closing(Run(run)), QString::fromUtf8(c.closingLine));
        EXPECT_EQ(ReadFileBytes(At("out/x.txt")), c.x);
        EXPECT_EQ(ReadFileBytes(At("out/x (2).txt")), c.x2);
    }
    Q_UNUSED(a);
    Q_UNUSED(b);
}

// -u trusts a result only when its note names the very file of the picture, by its full path:
// not a result without a note, not one made from a picture that a path through a link and ".."
// reached, nor one made from another folder's picture typed by the same relative name. Each
// picture here is older than the result, which a run with -u would otherwise leave alone.
TEST_F(CliTest, UpdateTrustsOnlyANoteNamingThePicturesOwnFile) {
    QImage dark(3, 2, QImage::Format_RGB32), light(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    light.fill(Qt::white);
    const QByteArray darkArt = "##\r\n\r\n", lightArt = "  \r\n\r\n";
    auto makeOld = [&](const QString& path) {
        QFile file(At(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    };
    auto runIn = [&](const QString& folder, const QStringList& arguments) {
        QProcess cli;
        cli.setWorkingDirectory(At(folder));
        cli.start(kCli, QStringList({"-r", " #"}) + arguments);
        EXPECT_TRUE(cli.waitForStarted(5000) && cli.waitForFinished(60'000));
        // The closing line without its time; it counts pictures left out only with -u.
        return QString::fromUtf8(cli.readAllStandardError())
            .section(u',', 0, arguments.contains("-u") ? 2 : 1);
    };
    const QString made = QStringLiteral("glyphcaster-cli: 1 converted, 0 failed");
    const QString converted = QStringLiteral("glyphcaster-cli: 1 converted, 0 skipped, 0 failed");

    // No note: written by hand (or by a program that keeps none).
    Picture("plain/x.png", dark);
    makeOld("plain/x.png");
    WriteFileBytes(At("plain/x.txt"), "by hand");
    EXPECT_EQ(runIn("plain", {"-u", "x.png"}), converted);
    EXPECT_EQ(ReadFileBytes(At("plain/x.txt")), darkArt);

    // A link and "..": d/link/../x.png is t/x.png, which the note names; d/x.png is another.
    Picture("t/x.png", light);
    QDir(At("t")).mkdir("sub");
    QDir(dir_.path()).mkdir("d");
    ASSERT_TRUE(QFile::link(At("t/sub"), At("d/link")));
    Picture("d/x.png", dark);
    makeOld("d/x.png");
    EXPECT_EQ(runIn(".", {"-o", "out", "d/link/../x.png"}), made);
    EXPECT_EQ(ReadFileBytes(At("out/x.txt")), lightArt);
    EXPECT_EQ(runIn(".", {"-u", "-o", "out", "d/x.png"}), converted);
    EXPECT_EQ(ReadFileBytes(At("out/x.txt")), darkArt);

    // The same relative name typed in two folders: two pictures.
    Picture("A/x.png", light);
    Picture("B/x.png", dark);
    makeOld("B/x.png");
    QDir(dir_.path()).mkdir("shared");
    EXPECT_EQ(runIn("A", {"-o", "../shared", "x.png"}), made);
    EXPECT_EQ(ReadFileBytes(At("shared/x.txt")), lightArt);
    EXPECT_EQ(runIn("B", {"-u", "-o", "../shared", "x.png"}), converted);
    EXPECT_EQ(ReadFileBytes(At("shared/x.txt")), darkArt);
    // And the picture's own result, left alone.
    EXPECT_EQ(runIn("B", {"-u", "-o", "../shared", "x.png"}),
              QStringLiteral("glyphcaster-cli: 0 converted, 1 skipped, 0 failed"));
}

// A result a run leaves out must be the picture's own: under --tree a picture that joins a folder
// may take the name another picture's result has (x.jpg.png takes x.jpg.txt, x.jpg moves on to
// "x.jpg (2).txt"); however new that file is, it is not x.jpg.png's result, and the picture is
// converted. Only what holds its own picture's result is left out.
TEST_F(CliTest, UpdateLeavesOutOnlyAPicturesOwnResult) {
    QImage dark(3, 2, QImage::Format_RGB32), light(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    light.fill(Qt::white);
    Picture("P/x.jpg", dark);  // a PNG, whatever its name says
    Picture("P/x.png", dark);
    const QStringList run = {"-u", "-r", " #", "--tree", "P", "-o", "out", "P"};
    auto closing = [](const Ran& ran) { return QString::fromUtf8(ran.err).section(u',', 0, 2); };
    EXPECT_EQ(closing(Run(run)),
              QStringLiteral("glyphcaster-cli: 2 converted, 0 skipped, 0 failed"));
    ASSERT_EQ(EntriesOf(At("out")), QStringList({"x.jpg.txt", "x.png.txt"}));
    Picture("P/x.jpg.png", light);
    QFile joined(At("P/x.jpg.png"));
    ASSERT_TRUE(joined.open(QIODevice::ReadWrite));
    ASSERT_TRUE(joined.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    joined.close();
    EXPECT_EQ(closing(Run(run)),
              QStringLiteral("glyphcaster-cli: 2 converted, 1 skipped, 0 failed"));
    EXPECT_EQ(ReadFileBytes(At("out/x.jpg.txt")), "  \r\n\r\n");  // x.jpg.png's, light
    EXPECT_EQ(ReadFileBytes(At("out/x.jpg (2).txt")), "##\r\n\r\n");
    // Run again, each picture finds its own result.
    EXPECT_EQ(closing(Run(run)),
              QStringLiteral("glyphcaster-cli: 0 converted, 3 skipped, 0 failed"));
}

// A result never replaces its own picture, by name or by any other name of the picture's file: a
// PNG named "selfname.txt" beside which results go, a result's name that is a link to the
// picture's file. That picture fails with the reason, its file as it was; the others convert.
TEST_F(CliTest, AResultNeverReplacesItsOwnPicture) {
    const QString self = Picture("d/selfname.txt");
    Picture("d/a.png");
    Picture("e/x.png");
    QDir(dir_.path()).mkpath("out");
    ASSERT_TRUE(::link(QFile::encodeName(At("e/x.png")).constData(),
                       QFile::encodeName(At("out/x.txt")).constData()) == 0);
    const QByteArray picture = ReadFileBytes(self), linked = ReadFileBytes(At("e/x.png"));
    const struct {
        QStringList arguments;
        QString refused;  // the picture, as named on the command line
        QString result;   // its result's name
    } cases[] = {
        {{"-r", " .:+H#W@", "--ext", "*", "d"}, "d/selfname.txt", "d/selfname.txt"},
        {{"-j", "4", "-r", " .:+H#W@", "d/a.png", "d/selfname.txt"},
         "d/selfname.txt",
         "d/selfname.txt"},
        {{"-r", " .:+H#W@", "-o", "out", "e/x.png"}, "e/x.png", "out/x.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.FirstErrorLine(),
                  QStringLiteral("glyphcaster-cli: %1: Cannot write \"%2\": that is the picture "
                                 "itself, and a result never replaces its picture")
                      .arg(c.refused, c.result));
    }
    EXPECT_EQ(ReadFileBytes(self), picture);
    EXPECT_EQ(ReadFileBytes(At("d/a.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(At("e/x.png")), linked);
}

// No result replaces another picture, whether the run converts it too (given after it, or still
// to be read from standard input) or not: the result takes the next free name, as two pictures
// of one name do. A picture named as its own result still fails with the reason.
TEST_F(CliTest, AResultNeverReplacesAnotherPicture) {
    const QByteArray ansi(
        "\x1b[38;2;0;0;0m#\x1b[38;2;255;255;255m \x1b[0m\n"
        "\x1b[38;2;255;255;255m \x1b[38;2;128;128;128m#\x1b[0m\n");
    const struct {
        const char* folder;
        QStringList arguments;  // run in the folder
        QByteArray input;
        const char* picture;  // a picture the run's first result would have replaced
        const char* result;   // where that result went
        int exitCode;
        QByteArray art;  // the result's bytes; empty: a page naming its picture
    } cases[] = {
        {"beside", {"-r", " #", "a.png", "a.txt"}, {}, "a.txt", "a (2).txt", 1, "# \r\n #\r\n\r\n"},
        {"into",
         {"-r", " #", "-o", ".", "-"},
         "b.png\nb.txt\n",
         "b.txt",
         "b (2).txt",
         1,
         "# \r\n #\r\n\r\n"},
        {"page", {"-r", " #", "-f", "html", "y.png", "y.html"}, {}, "y.html", "y (2).html", 1, {}},
        {"ansi", {"-r", " #", "-f", "ansi", "z.png", "z.ans"}, {}, "z.ans", "z (2).ans", 1, ansi},
        {"other", {"-r", " #", "w.png"}, {}, "w.txt", "w (2).txt", 0, "# \r\n #\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QString::fromLatin1(c.folder) + u'/';
        QStringList pictures;
        for (const QString& argument : c.arguments + QString::fromLatin1(c.input).split(u'\n'))
            if (argument.contains(u'.') && argument != QLatin1String("."))
                pictures << Picture(folder + argument);
        Picture(folder + QLatin1String(c.picture));
        const QByteArray picture = ReadFileBytes(At(folder + QLatin1String(c.picture)));
        QProcess cli;
        cli.setWorkingDirectory(At(folder));
        cli.start(kCli, c.arguments);
        ASSERT_TRUE(cli.waitForStarted(5000));
        cli.write(c.input);
        cli.closeWriteChannel();
        ASSERT_TRUE(cli.waitForFinished(60'000));
        EXPECT_EQ(cli.exitCode(), c.exitCode) << cli.readAllStandardError().toStdString();
        EXPECT_EQ(ReadFileBytes(At(folder + QLatin1String(c.picture))), picture);
        const QByteArray result = ReadFileBytes(At(folder + QLatin1String(c.result)));
        if (c.art.isEmpty()) {
            EXPECT_TRUE(result.contains("<title>" + QByteArray(c.picture).left(1) + ".png</title>"))
                << result.toStdString();
        } else {
            EXPECT_EQ(result, c.art);
        }
    }
}

// A FAT file system in an image file, mounted through FUSE at a folder while it lives: the kernel
// knows nothing of it, and each spelling of a name has a file number of its own there.
class FuseFatMount {
public:
    // Empty when it is mounted; else why it cannot be here.
    QString Mount(const QString& image, const QString& folder) {
        if (::geteuid() != 0) return QStringLiteral("mounting through FUSE needs root here");
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) return QStringLiteral("no /dev/fuse");
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"),
                                                            {"/usr/sbin", "/sbin", "/usr/bin"});
        if (fusefat.isEmpty() || mkfs.isEmpty())
            return QStringLiteral("fusefat or mkfs.vfat is missing (scripts/install-deps)");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) return file.errorString();
        file.close();
        if (QProcess::execute(mkfs, {image}) != 0) return QStringLiteral("mkfs.vfat failed");
        QDir().mkpath(folder);
        if (QProcess::execute(fusefat, {"-o", "rw+", image, folder}) != 0)
            return QStringLiteral("fusefat failed");
        folder_ = folder;
        constexpr long kFuse = 0x65735546;
        struct statfs system {};
        if (!QTest::qWaitFor(
                [&] {
                    return ::statfs(QFile::encodeName(folder).constData(), &system) == 0 &&
                           long(system.f_type) == kFuse;
                },
                30'000))
            return QStringLiteral("the mount never came");
        return {};
    }
    ~FuseFatMount() {
        if (!folder_.isEmpty()) QProcess::execute(QStringLiteral("fusermount"), {"-u", folder_});
    }

private:
    QString folder_;
};

// On a case-blind file system the system does not name (FAT through FUSE), a result never
// replaces its picture under another spelling of its name, and a tree's results whose names
// differ in letter case alone are told apart as the folder needs.
TEST_F(CliTest, ACaseBlindFileSystemThroughFuseKeepsEachFile) {
    FuseFatMount mount;
    const QString why = mount.Mount(At("fat.img"), At("m"));
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QImage dark(3, 2, QImage::Format_RGB32), light(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    light.fill(Qt::white);

    testing::SavePng(dark, At("m/Photo.TXT"));
    const QByteArray picture = ReadFileBytes(At("m/Photo.TXT"));
    const Ran self = Run({"-r", " #", "m/Photo.TXT"});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_EQ(self.FirstErrorLine(),
              QStringLiteral("glyphcaster-cli: m/Photo.TXT: Cannot write \"m/Photo.txt\": that is "
                             "the picture itself, and a result never replaces its picture"));
    EXPECT_EQ(ReadFileBytes(At("m/Photo.TXT")), picture);

    Picture("a/IMG_1.JPG", dark);  // a PNG, whatever its name says
    Picture("a/img_1.png", light);
    QDir(At("m")).mkdir("out");
    const Ran tree = Run({"-r", " #", "--tree", "a", "-o", "m/out", "a"});
    EXPECT_EQ(tree.exitCode, 0) << tree.err.toStdString();
    EXPECT_EQ(EntriesOf(At("m/out")), QStringList({"IMG_1.JPG.txt", "img_1.png.txt"}));
    EXPECT_EQ(ReadFileBytes(At("m/out/IMG_1.JPG.txt")), "##\r\n\r\n");
    EXPECT_EQ(ReadFileBytes(At("m/out/img_1.png.txt")), "  \r\n\r\n");
}

// The job-array script shares out the list's lines among the array's tasks, every line exactly
// once for any range and step (run here with Slurm's variables set by hand); a task id that is
// not one of the array's is an error, never an empty slice.
TEST_F(CliTest, TheJobArrayScriptConvertsEveryLineOnce) {
    QByteArray list;
    for (const char* folder : {"a", "b", "c d"})
        for (const char* name : {"IMG_1.png", "IMG_2.png", "IMG_3.png"})
            list += Picture(QStringLiteral("P/%1/%2").arg(folder, name)).toUtf8() + '\0';
    WriteFileBytes(At("pictures.list"), list);
    const struct {
        int first, step, count;
    } arrays[] = {{0, 1, 4}, {1, 1, 4}, {0, 2, 4}, {3, 1, 1}, {5, 3, 9}};
    for (const auto& array : arrays) {
        QDir(At("out")).removeRecursively();
        int converted = 0;
        for (int task = 0; task < array.count; ++task) {
            QProcess script;
            script.setWorkingDirectory(dir_.path());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("GLYPHCASTER_CLI", kCli);
            environment.insert("SLURM_ARRAY_TASK_ID",
                               QString::number(array.first + task * array.step));
            environment.insert("SLURM_ARRAY_TASK_MIN", QString::number(array.first));
            environment.insert("SLURM_ARRAY_TASK_STEP", QString::number(array.step));
            environment.insert("SLURM_ARRAY_TASK_COUNT", QString::number(array.count));
            script.setProcessEnvironment(environment);
            script.start("bash", {GLYPHCASTER_EXAMPLES "/slurm-array.sh", At("pictures.list"),
                                  At("P"), At("out")});
            ASSERT_TRUE(script.waitForFinished(30'000));
            EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
            const QString said = QString::fromUtf8(script.readAllStandardError());
            converted += said.section(u' ', 1, 1).toInt();  // "glyphcaster-cli: N converted, ..."
        }
        EXPECT_EQ(converted, 9) << "array from " << array.first << " step " << array.step;
        QStringList results;
        QDirIterator walk(At("out"), QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) results << walk.next();
        EXPECT_EQ(results.size(), 9);
    }
    QProcess stray;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GLYPHCASTER_CLI", kCli);
    for (const auto& [name, value] : {std::pair{"SLURM_ARRAY_TASK_ID", "3"},
                                      {"SLURM_ARRAY_TASK_MIN", "0"},
                                      {"SLURM_ARRAY_TASK_STEP", "2"},
                                      {"SLURM_ARRAY_TASK_COUNT", "4"}})
        environment.insert(name, value);
    stray.setProcessEnvironment(environment);
    stray.start("bash",
                {GLYPHCASTER_EXAMPLES "/slurm-array.sh", At("pictures.list"), At("P"), At("out")});
    ASSERT_TRUE(stray.waitForFinished(30'000));
    EXPECT_EQ(stray.exitCode(), 2);
}

// With the art shown on the terminal (-o -, standard output and error both the terminal, as a
// user runs it), no progress line is drawn into the art; the closing line follows it. Run in a
// pseudo-terminal through script(1).
TEST_F(CliTest, ArtOnTheTerminalHasNoProgressLineInIt) {
    Picture("a.png");
    Picture("b.png");
    QProcess terminal;
    terminal.setWorkingDirectory(dir_.path());
    terminal.start("script",
                   {"-q", "-e", "-c",
                    QStringLiteral("'%1' -r ' .:+H#W@' -o - a.png b.png").arg(kCli), "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(30'000));
    ASSERT_EQ(terminal.exitCode(), 0);
    // The terminal turns each line feed into CR LF; the art's own CR LF come back as they were.
    const QByteArray shown = terminal.readAllStandardOutput().replace("\r\n", "\n");
    EXPECT_FALSE(shown.contains("\x1b[K")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(kSmallText + kSmallText)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("glyphcaster-cli: 2 converted, 0 failed, ")) << shown.toStdString();
}

// Standard output a pipe, standard error the terminal (a pseudo-terminal through script(1)):
// without -o the results go to files and one line says so; with -o - the art goes to the pipe,
// and the closing line, which would be drawn in the middle of what the reader shows, is left out
// when all went well (a failure is still said).
TEST_F(CliTest, APipeIsToldWhereTheResultsWentAndGetsNoClosingLineInItsArt) {
    Picture("a.png");
    QProcess terminal;
    terminal.setWorkingDirectory(dir_.path());
    terminal.start("script", {"-q", "-e", "-c",
                              QStringLiteral("'%1' -r ' .:+H#W@' a.png | cat; echo '[beside]'; "
                                             "'%1' -r ' .:+H#W@' -o - a.png | cat; echo '[art]'; "
                                             "'%1' -o - missing.png | cat")
                                  .arg(kCli),
                              "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(30'000));
    const QByteArray shown = terminal.readAllStandardOutput().replace("\r\n", "\n");
    EXPECT_TRUE(shown.startsWith(
        "glyphcaster-cli: the results are written beside their pictures, not to standard output: "
        "-o - writes them to the pipe\n"))
        << shown.toStdString();
    EXPECT_EQ(shown.count("results are written"), 1) << shown.toStdString();
    EXPECT_EQ(shown.count("converted"), 2) << shown.toStdString();
    EXPECT_TRUE(shown.contains("[beside]\n" + kSmallText + "[art]\n")) << shown.toStdString();
    EXPECT_TRUE(
        shown.contains("glyphcaster-cli: missing.png: No such file or directory\n"
                       "glyphcaster-cli: 0 converted, 1 failed, "))
        << shown.toStdString();
    EXPECT_TRUE(QFile::exists(At("a.txt")));
}

// Art beyond ASCII shown on a terminal whose locale's character set is not UTF-8 would come out
// as other characters and control codes: refused in one line naming what does show. Results in
// files are UTF-8 whatever the locale.
TEST(TerminalDefaults, ArtBeyondAsciiIsRefusedWhereTheTerminalIsNotUtf8) {
    const TerminalFacts terminal{true, false, false, 80, 0, "xterm", "", false, 8};
    TerminalFacts pager = terminal;
    pager.outputIsTerminal = false;
    pager.outputIsPipe = true;
    pager.terminalAtHand = true;
    TerminalFacts pipe = pager;
    pipe.terminalAtHand = false;
    const struct {
        const char* what;
        Symbols symbols;
        const char* ramp;
        ShapeSet shapeSet;
        bool toStandardOutput;
        TerminalFacts facts;
        const char* characterSet;
        bool refused;
    } rows[] = {
        {"braille on a C terminal", Symbols::Braille, " .#", ShapeSet::Ascii, true, terminal,
         "ANSI_X3.4-1968", true},
        {"blocks to a pager there", Symbols::Blocks, " .#", ShapeSet::Ascii, true, pager,
         "ANSI_X3.4-1968", true},
        {"a Latin-1 terminal", Symbols::Braille, " .#", ShapeSet::Ascii, true, terminal,
         "ISO-8859-1", true},
        {"a ramp of shades", Symbols::Ramp, "░▒▓█", ShapeSet::Ascii, true, terminal,
         "ANSI_X3.4-1968", true},
        {"shapes from a ramp of shades", Symbols::Shapes, "░▒▓█", ShapeSet::Ramp, true, terminal,
         "ANSI_X3.4-1968", true},
        {"an ASCII ramp", Symbols::Ramp, " .:+H#W@", ShapeSet::Ascii, true, terminal,
         "ANSI_X3.4-1968", false},
        {"shapes from ASCII", Symbols::Shapes, "░▒▓█", ShapeSet::Ascii, true, terminal,
         "ANSI_X3.4-1968", false},
        {"braille into files", Symbols::Braille, " .#", ShapeSet::Ascii, false, terminal,
         "ANSI_X3.4-1968", false},
        {"braille to a pipe, no terminal", Symbols::Braille, " .#", ShapeSet::Ascii, true, pipe,
         "ANSI_X3.4-1968", false},
        {"braille on a UTF-8 terminal", Symbols::Braille, " .#", ShapeSet::Ascii, true, terminal,
         "UTF-8", false},
        {"as some systems spell it", Symbols::Braille, " .#", ShapeSet::Ascii, true, terminal,
         "utf8", false},
    };
    for (const auto& row : rows) {
        CliOptions options;
        options.conversion.symbols = row.symbols;
        options.conversion.ramp = QString::fromUtf8(row.ramp);
        options.conversion.shapeSet = row.shapeSet;
        options.toStandardOutput = row.toStandardOutput;
        TerminalFacts facts = row.facts;
        facts.characterSet = row.characterSet;
        const QString refusal = cli::CharactersTheTerminalCannotShow(options, facts);
        EXPECT_EQ(!refusal.isEmpty(), row.refused) << row.what << ": " << refusal.toStdString();
        if (row.refused) {
            EXPECT_EQ(refusal, QStringLiteral("the terminal's character set is %1, not UTF-8, and "
                                              "cannot show this art: use --symbols ramp with an "
                                              "ASCII ramp, or a UTF-8 locale")
                                   .arg(QLatin1String(row.characterSet)))
                << row.what;
        }
    }
}

// The note on a pipe that gets no results: said to a person (standard error a terminal) when no
// -o was given, naming where the results go instead; never when standard output is a terminal
// or a file, or -o says where they go.
TEST(TerminalDefaults, APipeWithoutResultsIsToldWhereTheyGo) {
    const TerminalFacts pipe{false, true, true, 80, 0, "xterm", "", false, 8, true};
    TerminalFacts unwatched = pipe;
    unwatched.errorIsTerminal = false;
    TerminalFacts terminal = pipe;
    terminal.outputIsTerminal = true;
    terminal.outputIsPipe = false;
    const QString beside = QStringLiteral(
        "the results are written beside their pictures, not to standard output: -o - writes them "
        "to the pipe");
    const struct {
        const char* what;
        TerminalFacts facts;
        bool outputGiven;
        OutputChoice output;
        QString note;
    } rows[] = {
        {"a pipe, no -o", pipe, false, OutputChoice::BesideSource, beside},
        {"the stored output folder", pipe, false, OutputChoice::Folder,
         QStringLiteral("the results are written into the folder 'out dir', not to standard "
                        "output: -o - writes them to the pipe")},
        {"-o given", pipe, true, OutputChoice::BesideSource, QString()},
        {"no one at a terminal", unwatched, false, OutputChoice::BesideSource, QString()},
        {"a terminal", terminal, false, OutputChoice::BesideSource, QString()},
    };
    for (const auto& row : rows) {
        CliOptions options;
        options.outputGiven = row.outputGiven;
        options.conversion.output = row.output;
        options.conversion.outputFolder = QStringLiteral("out dir");
        EXPECT_EQ(cli::WhereTheResultsGoInsteadOfThePipe(options, row.facts), row.note) << row.what;
    }
}

// The same in a real terminal started in the C locale: braille refused in one line (exit status
// 2, nothing drawn), the default ramp drawn, braille into a file written.
TEST_F(CliTest, ATerminalInTheCLocaleIsToldInOneLine) {
    Picture("a.png");
    QDir(dir_.path()).mkdir("out");
    QProcess terminal;
    terminal.setWorkingDirectory(dir_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", "C");
    environment.insert("LC_ALL", "C");
    terminal.setProcessEnvironment(environment);
    terminal.start("script",
                   {"-q", "-e", "-c",
                    QStringLiteral("'%1' -q --symbols braille -o - a.png; echo \"[$?]\"; "
                                   "'%1' -q -r ' .:+H#W@' -o - a.png; echo \"[$?]\"; "
                                   "'%1' -q --symbols braille -o out a.png; echo \"[$?]\"")
                        .arg(kCli),
                    "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(30'000));
    const QByteArray shown = terminal.readAllStandardOutput().replace("\r\n", "\n");
    EXPECT_EQ(shown,
              "glyphcaster-cli: the terminal's character set is ANSI_X3.4-1968, not UTF-8, "
              "and cannot show this art: use --symbols ramp with an ASCII ramp, or a "
              "UTF-8 locale\n[2]\n" +
                  kSmallText + "[0]\n[0]\n");
    EXPECT_TRUE(ReadFileBytes(At("out/a.txt")).startsWith("\xe2\xa0")) << "braille, in UTF-8";
}

// What a result shown on a terminal gets by default, worked out from the terminal's conventions:
// --colors auto and the width left to the terminal or the format. Art piped to a pager is shown
// on the terminal the user sits at.
TEST(TerminalDefaults, ColoursAndWidthFollowTheClient) {
    // {output a terminal, output a pipe, a terminal at hand, its columns, $COLUMNS, $TERM,
    //  $COLORTERM, $NO_COLOR, terminfo's colours}
    const struct {
        const char* what;
        bool toStandardOutput;
        OutputFormat format;
        TerminalFacts terminal;
        ColourDepth colours;
        int width;
    } cases[] = {
        {"a 256-colour xterm",
         true,
         OutputFormat::Ansi,
         {true, false, false, 80, 0, "xterm-256color", "", false, 256},
         ColourDepth::TwoFiftySix,
         80},
        {"COLORTERM says 24-bit",
         true,
         OutputFormat::Ansi,
         {true, false, false, 120, 0, "xterm-256color", "truecolor", false, 256},
         ColourDepth::TrueColour,
         120},
        {"GNU screen: 8 colours, no bright ones",
         true,
         OutputFormat::Ansi,
         {true, false, false, 80, 0, "screen", "", false, 8},
         ColourDepth::Eight,
         80},
        {"NO_COLOR",
         true,
         OutputFormat::Ansi,
         {true, false, false, 80, 0, "xterm-256color", "24bit", true, 256},
         ColourDepth::None,
         80},
        {"a dumb terminal",
         true,
         OutputFormat::Ansi,
         {true, false, false, 80, 0, "dumb", "", false, -1},
         ColourDepth::None,
         80},
        {"no terminfo entry, no width",
         true,
         OutputFormat::Ansi,
         {true, false, false, 0, 0, "nowhere", "", false, -1},
         ColourDepth::None,
         160},
        {"a terminal that does not say its width, COLUMNS does",
         true,
         OutputFormat::Text,
         {true, false, false, 0, 70, "xterm", "", false, 8},
         ColourDepth::Eight,
         70},
        {"ANSI to a pager in a 120-column 256-colour xterm",
         true,
         OutputFormat::Ansi,
         {false, true, true, 120, 0, "xterm-256color", "", false, 256},
         ColourDepth::TwoFiftySix,
         120},
        {"text to that pager",
         true,
         OutputFormat::Text,
         {false, true, true, 120, 0, "xterm-256color", "", false, 256},
         ColourDepth::TwoFiftySix,
         120},
        {"a pager whose terminal does not say its width",
         true,
         OutputFormat::Ansi,
         {false, true, true, 0, 90, "xterm", "", false, 8},
         ColourDepth::Eight,
         90},
        {"NO_COLOR and a pager",
         true,
         OutputFormat::Ansi,
         {false, true, true, 120, 0, "xterm-256color", "", true, 256},
         ColourDepth::None,
         120},
        {"ANSI to a pipe, no terminal anywhere",
         true,
         OutputFormat::Ansi,
         {false, true, false, 0, 0, "xterm-256color", "", false, -1},
         ColourDepth::TrueColour,
         160},
        {"text to a pipe, no terminal anywhere",
         true,
         OutputFormat::Text,
         {false, true, false, 0, 0, "xterm", "", false, -1},
         ColourDepth::TrueColour,
         0},
        {"NO_COLOR and a pipe, no terminal anywhere",
         true,
         OutputFormat::Ansi,
         {false, true, false, 0, 0, "xterm", "", true, -1},
         ColourDepth::None,
         160},
        {"ANSI to a file from a terminal",
         true,
         OutputFormat::Ansi,
         {false, false, true, 120, 0, "xterm-256color", "", true, 256},
         ColourDepth::TrueColour,
         160},
        {"a page to a file",
         false,
         OutputFormat::Html,
         {true, false, false, 80, 0, "xterm", "", false, 8},
         ColourDepth::TrueColour,
         160},
        {"text to a file: the window's result",
         false,
         OutputFormat::Text,
         {true, false, false, 80, 0, "xterm", "", false, 8},
         ColourDepth::TrueColour,
         0},
        {"text shown on the terminal",
         true,
         OutputFormat::Text,
         {true, false, false, 100, 0, "xterm", "", false, 8},
         ColourDepth::Eight,
         100},
    };
    for (const auto& c : cases) {
        CliOptions options;
        options.toStandardOutput = c.toStandardOutput;
        options.conversion.format = c.format;
        EXPECT_EQ(AutoColourDepth(options, c.terminal), c.colours) << c.what;
        EXPECT_EQ(DefaultWidth(options, c.terminal), c.width) << c.what;
        options.widthGiven = true;
        options.conversion.width = 7;
        options.colours = ColourDepth::Sixteen;
        ApplyTerminalDefaults(options, c.terminal);
        EXPECT_EQ(options.conversion.width, 7) << c.what << ": -w wins";
        EXPECT_EQ(options.conversion.colours, ColourDepth::Sixteen) << c.what << ": --colors wins";
    }
}

// --colors auto on a terminal: 24-bit wherever the terminal shows it though COLORTERM is not
// set, from TERM, its terminfo entry's RGB or Tc, or the terminal's own variables; else the
// entry's colours.
TEST(TerminalDefaults, ColourDepthFromTheTerminalItself) {
    const struct {
        const char* what;
        QString term;
        int terminfoColours;
        bool terminfoDirect;
        QMap<QString, QString> variables;
        QString colorTerm;
        bool noColor;
        ColourDepth colours;
    } cases[] = {
        // clang-format off
        {"xterm-256color alone", "xterm-256color", 256, false, {}, "", false,
         ColourDepth::TwoFiftySix},
        {"xterm by its version", "xterm-256color", 256, false,
         {{"XTERM_VERSION", "XTerm(379)"}}, "", false, ColourDepth::TrueColour},
        {"xterm by its version, TERM=xterm", "xterm", 8, false, {{"XTERM_VERSION", "XTerm(390)"}},
         "", false, ColourDepth::TrueColour},
        {"an xterm before direct colour (patch 330)", "xterm-256color", 256, false,
         {{"XTERM_VERSION", "XTerm(330)"}}, "", false, ColourDepth::TwoFiftySix},
        {"VTE 0.36", "xterm-256color", 256, false, {{"VTE_VERSION", "3600"}}, "", false,
         ColourDepth::TrueColour},
        {"VTE 0.34", "xterm-256color", 256, false, {{"VTE_VERSION", "3405"}}, "", false,
         ColourDepth::TwoFiftySix},
        {"Konsole", "xterm-256color", 256, false, {{"KONSOLE_VERSION", "230805"}}, "", false,
         ColourDepth::TrueColour},
        {"kitty by its window", "xterm-256color", 256, false, {{"KITTY_WINDOW_ID", "1"}}, "",
         false, ColourDepth::TrueColour},
        {"kitty by TERM", "xterm-kitty", 256, false, {}, "", false, ColourDepth::TrueColour},
        {"foot by TERM", "foot", 256, false, {}, "", false, ColourDepth::TrueColour},
        {"Alacritty by TERM", "alacritty", 256, false, {}, "", false, ColourDepth::TrueColour},
        {"WezTerm", "xterm-256color", 256, false, {{"TERM_PROGRAM", "WezTerm"}}, "", false,
         ColourDepth::TrueColour},
        {"iTerm2 3", "xterm-256color", 256, false,
         {{"TERM_PROGRAM", "iTerm.app"}, {"TERM_PROGRAM_VERSION", "3.4.19"}}, "", false,
         ColourDepth::TrueColour},
        {"iTerm2 2", "xterm-256color", 256, false,
         {{"TERM_PROGRAM", "iTerm.app"}, {"TERM_PROGRAM_VERSION", "2.1.4"}}, "", false,
         ColourDepth::TwoFiftySix},
        {"Apple's Terminal", "xterm-256color", 256, false, {{"TERM_PROGRAM", "Apple_Terminal"}},
         "", false, ColourDepth::TwoFiftySix},
        {"Windows Terminal", "xterm-256color", 256, false, {{"WT_SESSION", "9a2c-..."}}, "", false,
         ColourDepth::TrueColour},
        {"terminfo's RGB", "xterm-direct", 16777216, true, {}, "", false, ColourDepth::TrueColour},
        {"terminfo's Tc", "my-terminal", 256, true, {}, "", false, ColourDepth::TrueColour},
        {"tmux inside VTE", "tmux-256color", 256, false,
         {{"TMUX", "/tmp/tmux-1000/default,1,0"}, {"TERM_PROGRAM", "tmux"},
          {"VTE_VERSION", "7600"}},
         "", false, ColourDepth::TrueColour},
        {"tmux as screen, inside xterm", "screen-256color", 256, false,
         {{"TMUX", "/tmp/tmux-1000/default,1,0"}, {"XTERM_VERSION", "XTerm(379)"}}, "", false,
         ColourDepth::TrueColour},
        {"tmux alone", "tmux-256color", 256, false, {{"TMUX", "/tmp/tmux-1000/default,1,0"}}, "",
         false, ColourDepth::TwoFiftySix},
        {"screen inside VTE: screen shows its own colours", "screen-256color", 256, false,
         {{"VTE_VERSION", "7600"}}, "", false, ColourDepth::TwoFiftySix},
        {"the console with a terminal's variables left over", "linux", 8, false,
         {{"VTE_VERSION", "7600"}}, "", false, ColourDepth::Eight},
        {"16 colours", "rxvt-16color", 16, false, {}, "", false, ColourDepth::Sixteen},
        {"88 colours", "rxvt-88color", 88, false, {}, "", false, ColourDepth::Sixteen},
        {"NO_COLOR wins over everything", "xterm-kitty", 256, true,
         {{"KITTY_WINDOW_ID", "1"}}, "truecolor", true, ColourDepth::None},
        {"COLORTERM alone", "vt100", -1, false, {}, "24bit", false, ColourDepth::TrueColour},
        {"a dumb terminal with a terminal's variables", "dumb", -1, false,
         {{"XTERM_VERSION", "XTerm(379)"}}, "", false, ColourDepth::None},
        // clang-format on
    };
    for (const auto& c : cases) {
        TerminalFacts terminal;
        terminal.outputIsTerminal = true;
        terminal.term = c.term;
        terminal.terminfoColours = c.terminfoColours;
        terminal.terminfoDirectColour = c.terminfoDirect;
        terminal.terminalVariables = c.variables;
        terminal.colorTerm = c.colorTerm;
        terminal.noColor = c.noColor;
        CliOptions options;
        options.toStandardOutput = true;
        options.conversion.format = OutputFormat::Ansi;
        EXPECT_EQ(AutoColourDepth(options, terminal), c.colours) << c.what;
        options.colours = ColourDepth::Sixteen;
        ApplyTerminalDefaults(options, terminal);
        EXPECT_EQ(options.conversion.colours, ColourDepth::Sixteen) << c.what << ": --colors wins";
    }
}

// The cell ratio of art shown on a terminal is the terminal's own where it tells its cells' size
// in pixels (9 x 19: 19 / 9), unless --cell-ratio is given; elsewhere it stays as asked.
TEST(TerminalDefaults, CellRatioFromTheTerminalsPixels) {
    const struct {
        const char* what;
        bool outputIsTerminal;
        bool toStandardOutput;
        double terminalRatio;
        bool given;
        double ratio;
    } cases[] = {
        {"a terminal of 9 x 19 pixel cells", true, true, 19.0 / 9.0, false, 19.0 / 9.0},
        {"a terminal that does not tell", true, true, 0, false, 2.0},
        {"--cell-ratio wins", true, true, 19.0 / 9.0, true, 2.0},
        {"results written to files", true, false, 19.0 / 9.0, false, 2.0},
        {"a pipe, no terminal at hand", false, true, 19.0 / 9.0, false, 2.0},
    };
    for (const auto& c : cases) {
        TerminalFacts terminal;
        terminal.outputIsTerminal = c.outputIsTerminal;
        terminal.outputIsPipe = !c.outputIsTerminal;
        terminal.term = QStringLiteral("xterm-256color");
        terminal.terminfoColours = 256;
        terminal.cellRatio = c.terminalRatio;
        CliOptions options;
        options.toStandardOutput = c.toStandardOutput;
        options.cellRatioGiven = c.given;
        options.conversion.cellRatio = 2.0;
        ApplyTerminalDefaults(options, terminal);
        EXPECT_DOUBLE_EQ(options.conversion.cellRatio, c.ratio) << c.what;
    }
}

// On a pseudo-terminal 40 columns by 30 rows of 9 x 19 pixels, art of a 400 x 300 picture fits
// those cells: 40 x 300 / (400 x 19 / 9) = 14.2, so 14 rows (15 at the default ratio 2).
TEST_F(CliTest, ArtOnATerminalTakesItsCellsProportions) {
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    Picture("wide.png", grey);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 30;
    size.ws_xpixel = 40 * 9;
    size.ws_ypixel = 30 * 19;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    const auto rowsShown = [&](const QStringList& extra) {
        const Ran ran =
            Run(QStringList{"-q", "-r", " :", "-o", "-"} + extra + QStringList{"wide.png"}, {},
                [slave] { ::dup2(slave, STDOUT_FILENO); });
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        // A mark written after the program ended comes out of the terminal after its art.
        EXPECT_EQ(::write(slave, "#end#", 5), 5);
        QByteArray shown;
        char buffer[4096];
        while (!shown.contains("#end#")) {
            pollfd ready{master, POLLIN, 0};
            if (::poll(&ready, 1, 30'000) <= 0) break;
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            shown.append(buffer, got);
        }
        EXPECT_TRUE(shown.contains("#end#"));
        return int(shown.count(':') / 40);
    };
    EXPECT_EQ(rowsShown({}), 14);
    EXPECT_EQ(rowsShown({"--cell-ratio", "2"}), 15);
    ::close(slave);
    ::close(master);
}

// ReadTerminal keeps the terminal's own variables and reads the RGB flag of TERM's terminfo
// entry (an entry of the test's own, made by tic: xterm-256color's with RGB).
TEST_F(CliTest, TheTerminalsOwnVariablesAndTerminfoAreRead) {
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    Picture("red.png", red);
    WriteFileBytes(
        At("direct.src"),
        "glyphtest-direct|a terminal showing 24-bit colour,\n\tRGB, use=xterm-256color,\n");
    QDir(dir_.path()).mkdir("terminfo");
    QProcess compile;
    compile.start(QStringLiteral("tic"), {"-x", "-o", At("terminfo"), At("direct.src")});
    ASSERT_TRUE(compile.waitForFinished(30'000));
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();
    const struct {
        const char* what;
        QStringList environment;
        QByteArray code;
    } cases[] = {
        {"xterm-256color alone", {"TERM=xterm-256color"}, "\x1b[38;5;196m"},
        {"xterm by its version",
         {"TERM=xterm-256color", "XTERM_VERSION=XTerm(379)"},
         "\x1b[38;2;255;0;0m"},
        {"terminfo's RGB", {"TERM=glyphtest-direct"}, "\x1b[38;2;255;0;0m"},
        {"8 colours", {"TERM=xterm"}, "\x1b[31m"},
    };
    for (const auto& c : cases) {
        QProcess terminal;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : cli::TerminalVariableNames()) environment.remove(name);
        environment.remove(QStringLiteral("COLORTERM"));
        environment.remove(QStringLiteral("NO_COLOR"));
        environment.insert(QStringLiteral("TERMINFO"), At("terminfo"));
        for (const QString& pair : c.environment)
            environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        terminal.setProcessEnvironment(environment);
        terminal.setWorkingDirectory(At(""));
        terminal.start(
            QStringLiteral("script"),
            {"-q", "-e", "-c",
             QStringLiteral("'%1' -q -f ansi -r ' &' -w 4 -o - red.png").arg(kCli), "/dev/null"});
        ASSERT_TRUE(terminal.waitForFinished(30'000)) << c.what;
        const QByteArray shown = terminal.readAllStandardOutput();
        EXPECT_TRUE(shown.startsWith(c.code)) << c.what << ": " << shown.toStdString();
    }
}

// In a real terminal (a pseudo-terminal 40 columns wide, its type a 256-colour xterm) ANSI art
// fits the window and takes the 256-colour palette: grey 128 is colour 244, ":" of the default
// ramp; 40 columns of 400 x 300 with cells twice as tall make 15 rows.
TEST_F(CliTest, ArtOnATerminalFitsItsWidthAndColours) {
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    Picture("wide.png", grey);
    QProcess terminal;
    terminal.setWorkingDirectory(dir_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TERM", "xterm-256color");
    environment.remove("COLORTERM");
    environment.remove("NO_COLOR");
    for (const QString& name : cli::TerminalVariableNames()) environment.remove(name);
    terminal.setProcessEnvironment(environment);
    terminal.start("script",
                   {"-q", "-e", "-c",
                    QStringLiteral("stty cols 40 rows 30; '%1' -q -f ansi -o - wide.png").arg(kCli),
                    "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(30'000));
    ASSERT_EQ(terminal.exitCode(), 0);
    const QList<QByteArray> rows = terminal.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(rows.size(), 15);
    for (const QByteArray& row : rows)
        EXPECT_EQ(row.trimmed(), "\x1b[38;5;244m" + QByteArray(40, ':') + "\x1b[0m");
}

// Ctrl-C in the middle of ANSI art on a terminal (a pseudo-terminal, the key typed into it): the
// art ends with the colours reset, so the prompt after it is not drawn in the picture's colours;
// the key is not echoed into the art, and the terminal echoes again afterwards (the shell there
// lives on through the key, as an interactive one does).
TEST_F(CliTest, AnInterruptDuringColouredArtResetsTheColours) {
    QImage photo(1500, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    Picture("photo.png", photo);
    QProcess terminal;
    terminal.setWorkingDirectory(dir_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("COLORTERM", "truecolor");
    terminal.setProcessEnvironment(environment);
    terminal.start("script", {"-q", "-e", "-c",
                              QStringLiteral("trap : INT; '%1' -q -f ansi -w 0 -o - photo.png; "
                                             "echo \"[$?]\"; stty -a")
                                  .arg(kCli),
                              "/dev/null"});
    QByteArray shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown += terminal.readAllStandardOutput();
            return shown.count("\x1b[38;2;") > 1000;
        },
        30'000));
    terminal.write("\x03");
    ASSERT_TRUE(terminal.waitForFinished(10'000));
    shown += terminal.readAllStandardOutput();
    const qsizetype lastColour = shown.lastIndexOf("\x1b[38;2;");
    const qsizetype lastReset = shown.lastIndexOf("\x1b[0m");
    EXPECT_GT(lastReset, lastColour) << shown.right(200).toStdString();
    EXPECT_LT(shown.size(), (1499 * 20 + 8) * 1199) << "the art did not end early";
    const qsizetype status = shown.lastIndexOf("[130]");
    ASSERT_GT(status, lastReset) << shown.right(300).toStdString();
    // Echoed as "^C", the key would end a colour code at "^" and leave the rest of it as text:
    // every colour code is whole (control characters, which a terminal takes inside a code,
    // aside).
    const QByteArray art = shown.left(status);
    EXPECT_FALSE(art.contains("^C")) << art.right(200).toStdString();
    QByteArray codes = art;
    codes.replace('\r', "").replace('\n', "").replace('\x03', "");
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\x1b\\[(?![0-9;]*m)"))
                     .match(QString::fromLatin1(codes))
                     .hasMatch())
        << art.right(200).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\secho\\s"))
                    .match(QString::fromLatin1(shown.mid(status)))
                    .hasMatch())
        << shown.mid(status).toStdString();
}

// Pages and ANSI files default to 160 columns (a small picture keeps its own); -w 0 gives one
// character per pixel; --invert takes the ramp from its dark end, and inks the light parts of
// braille and blocks rather than the dark.
TEST_F(CliTest, PagesDefaultToAWidthBrowsersShow) {
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    Picture("wide.png", grey);
    auto columns = [this](const QStringList& arguments) {
        const Ran ran = Run(QStringList{"-q", "--colors", "none", "-f", "ansi", "-o", "-"} +
                            arguments + QStringList{"wide.png"});
        return ran.out.split('\n').first().size();
    };
    EXPECT_EQ(columns({}), 160);
    EXPECT_EQ(columns({"-w", "0"}), 399);
    EXPECT_EQ(columns({"-s", "half"}), 199);
    // Black on the left, white on the right: one character per pixel (the ramp's first row and
    // column left out), per 2 pixels across for braille and blocks.
    QImage half(16, 8, QImage::Format_RGB32);
    half.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) half.setPixel(x, y, qRgb(0, 0, 0));
    Picture("half.png", half);
    const struct {
        const char* symbols;
        bool invert;
        const char* row;
    } inverted[] = {
        {"ramp", false, "#######        "},
        {"ramp", true, "       ########"},
        {"braille", false, "\u28FF\u28FF\u28FF\u28FF\u2800\u2800\u2800\u2800"},
        {"braille", true, "\u2800\u2800\u2800\u2800\u28FF\u28FF\u28FF\u28FF"},
        {"blocks", false, "\u2588\u2588\u2588\u2588    "},
        {"blocks", true, "    \u2588\u2588\u2588\u2588"},
    };
    for (const auto& row : inverted) {
        QStringList arguments = {"-q", "--colors", "none", "-f",        "ansi",      "-o",
                                 "-",  "-r",       " .#",  "--symbols", row.symbols, "half.png"};
        if (row.invert) arguments.prepend("--invert");
        EXPECT_EQ(QString::fromUtf8(Run(arguments).out.split('\n').first()),
                  QString::fromUtf8(row.row))
            << row.symbols << (row.invert ? ": the light half inked" : ": the dark half inked");
    }
    const Ran small = Run({"-q", "--colors", "none", "-f", "ansi", "-o", "-", "-r", " .:+H#W@",
                           Picture("small.png")});
    EXPECT_EQ(small.out, QByteArray("@ \n H\n")) << "a small picture keeps its pixels";
}

// Ctrl-C stops at once: exit status 130, and every result present is complete.
TEST_F(CliTest, AnInterruptStopsAtOnceLeavingNoPartialResult) {
    QImage big(1500, 1200, QImage::Format_RGB32);
    big.fill(qRgb(90, 90, 90));
    QStringList pictures;
    for (int i = 0; i < 40; ++i)
        pictures << Picture(QStringLiteral("p%1.png").arg(i, 2, 10, QChar('0')), big);
    QDir(dir_.path()).mkdir("out");
    QProcess cli;
    cli.setWorkingDirectory(dir_.path());
    cli.start(kCli, QStringList{"-q", "-j", "2", "-o", "out"} + pictures);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !EntriesOf(At("out")).isEmpty(); }, 30'000));
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(5000));
    EXPECT_EQ(cli.exitCode(), 130);
    const QStringList written = EntriesOf(At("out"));
    EXPECT_LT(written.size(), 40);
    const QByteArray complete = ReadFileBytes(At("out/") + written.first());
    EXPECT_EQ(complete.size(), (1499 + 2) * 1199 + 2);
    for (const QString& name : written) {
        EXPECT_TRUE(name.endsWith(QLatin1String(".txt"))) << name.toStdString();
        EXPECT_EQ(ReadFileBytes(At("out/") + name), complete) << name.toStdString();
    }
}

#ifndef GLYPHCASTER_SANITIZED_BUILD  // the sanitizers' own memory grows with the work done
// The peak resident memory of the command line run on this many copies of a tiny picture's path
// read from a pipe, to standard output.
long PeakKilobytesOfARun(const QString& folder, const QString& picture, int copies) {
    const QString list = folder + "/list";
    QByteArray paths;
    for (int i = 0; i < copies; ++i) paths += picture.toUtf8() + '\n';
    WriteFileBytes(list, paths);
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open(QFile::encodeName(list).constData(), O_RDONLY);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        const QByteArray program = QFile::encodeName(kCli);
        ::execl(program.constData(), program.constData(), "-q", "-j2", "-o", "-", "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// A run holds what its pictures in flight need, never something for every picture it has done:
// 100,000 pictures take no more memory at their peak than 10,000 (a few bytes kept per picture
// would be hundreds of kilobytes more; keeping each path, as a list read whole does, megabytes).
TEST_F(CliTest, MemoryStaysFlatInTheNumberOfPictures) {
    const QString tiny = Picture("tiny.png");
    const long few = PeakKilobytesOfARun(dir_.path(), tiny, 10'000);
    const long many = PeakKilobytesOfARun(dir_.path(), tiny, 100'000);
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    EXPECT_LT(many - few, 1024) << few << " KB for 10,000, " << many << " KB for 100,000";
}
#endif

#ifndef GLYPHCASTER_SANITIZED_BUILD  // AddressSanitizer reserves terabytes of address space
// Memory running out while a picture is read fails that picture, with the reason; the run goes on
// to the next one and ends.
TEST_F(CliTest, RunningOutOfMemoryFailsThatPictureAndTheRunGoesOn) {
    QImage big(9000, 9000, QImage::Format_RGB32);
    big.fill(qRgb(200, 30, 90));
    Picture("big.png", big);
    big = QImage();
    Picture("small.png");
    QDir(dir_.path()).mkdir("out");
    const Ran ran = Run({"-q", "-f", "html", "-o", "out", "big.png", "small.png"}, {}, [] {
        // Room for the program and the small picture, not for the 324 MB of the big one.
        const rlimit limit{400'000'000, 400'000'000};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.err,
              "glyphcaster-cli: big.png: there is not enough memory for a picture of 9000 x 9000 "
              "pixels\n");
    EXPECT_EQ(EntriesOf(At("out")), QStringList({"small.html"}));
}
#endif

#ifndef GLYPHCASTER_SANITIZED_BUILD  // AddressSanitizer reserves terabytes of address space
// Under a memory limit every way of drawing ends, whatever the width or size asked for: a picture
// that does not fit fails with the reason, the others convert, never a hang. Pictures are scaled
// and converted on the program's own threads, never on the toolkit's pool, which loses a task for
// good when it cannot start a thread; in the first case its threads can never start (each would
// take a stack of 1.5 GB in 1 GB of address space), which left every run of old waiting for ever.
TEST_F(CliTest, UnderAMemoryLimitEveryWayOfDrawingEnds) {
    QImage gradient(2000, 1500, QImage::Format_RGB32), deep(1500, 1000, QImage::Format_RGBX64);
    QImage seeThrough(1500, 1000, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    deep.fill(QColor(90, 160, 30));
    seeThrough.fill(qRgba(20, 40, 200, 100));
    const QStringList pictures = {Picture("gradient.png", gradient), Picture("deep.png", deep),
                                  Picture("see-through.png", seeThrough), Picture("small.png")};
    ASSERT_TRUE(gradient.save(At("photo.jpg"), "JPEG"));
    const QStringList all = pictures + QStringList{At("photo.jpg")};
    const struct {
        const char* limit;
        rlim_t addressSpace, stack;  // RLIM_INFINITY: as it is
    } limits[] = {
        {"the toolkit's pool can start no thread", rlim_t(1) << 30, rlim_t(3) << 29},
        {"160 MB", rlim_t(160) << 20, RLIM_INFINITY},
        {"400 MB", rlim_t(400) << 20, RLIM_INFINITY},
    };
    const QList<QStringList> ways = {{"--symbols", "ramp", "-w", "200"},
                                     {"--symbols", "shapes", "-w", "200"},
                                     {"--symbols", "blocks", "-w", "120"},
                                     {"--symbols", "braille", "-w", "80"},
                                     {"-s", "half"}};
    int run = 0;
    for (const auto& limit : limits) {
        for (const QStringList& way : ways) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(limit.limit, way.join(' ')).toStdString());
            const QString out = At(QStringLiteral("out%1").arg(++run));
            const Ran ran = Run(QStringList{"-q", "-j", "4", "-o", out} + way + all, {}, [limit] {
                const rlimit addressSpace{limit.addressSpace, limit.addressSpace};
                ::setrlimit(RLIMIT_AS, &addressSpace);
                if (limit.stack == RLIM_INFINITY) return;
                rlimit stack{};
                ::getrlimit(RLIMIT_STACK, &stack);
                stack.rlim_cur = limit.stack;
                if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < limit.stack)
                    stack.rlim_max = limit.stack;
                ::setrlimit(RLIMIT_STACK, &stack);
            });
            ASSERT_TRUE(ran.exitCode == 0 || ran.exitCode == 1) << ran.err.toStdString();
            // Each picture has its result or its line.
            for (const QString& picture : all) {
                const bool written = QFile::exists(out + '/' + QFileInfo(picture).baseName() +
                                                   QStringLiteral(".txt"));
                EXPECT_NE(written, ran.err.contains(QFile::encodeName(picture)))
                    << picture.toStdString() << "\n"
                    << ran.err.toStdString();
            }
            if (limit.stack != RLIM_INFINITY) {
                EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
            }
        }
    }
}
#endif

// The machine's limits are met with a reason for each picture and an exit status of the
// program's own, never a hang or a crash: threads that cannot be started fail the pictures that
// need them; few open files give fewer pictures at once.
TEST_F(CliTest, LimitsOfTheMachineFailPicturesWithReasonsNeverHangs) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"}) Picture(name);
    QDir(dir_.path()).mkdir("out");
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
    ::chmod(QFile::encodeName(At("out")).constData(), 0777);
    const QStringList pictures = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
    {
        SCOPED_TRACE("few open files");
        const Ran ran = Run(QStringList{"-q", "-j", "8", "-o", "out"} + pictures, {}, [] {
            const rlimit files{12, 12};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(EntriesOf(At("out")).size(), 6);
    }
    {
        SCOPED_TRACE("too few open files to read a folder");
        Picture("tree/g.png");
        const Ran ran = Run({"-q", "tree"}, {}, [] {
            const rlimit files{5, 5};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(ran.err, "glyphcaster-cli: tree: Too many open files\n");
    }
    if (::geteuid() != 0) return;  // only root can run a child as a user with no processes
    {
        SCOPED_TRACE("no thread can start");
        const Ran ran = Run(QStringList{"-q", "-o", "out", "a.png", "b.png"}, {}, [] {
            // Run as nobody, who may have no process but this one: no thread starts.
            const rlimit processes{1, 1};
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 ||
                ::setrlimit(RLIMIT_NPROC, &processes) != 0)
                ::_exit(99);
        });
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_EQ(
            ran.err,
            "glyphcaster-cli: a.png: Cannot start a thread: Resource temporarily unavailable\n"
            "glyphcaster-cli: b.png: Cannot start a thread: Resource temporarily unavailable\n");
    }
}

// Every damaged, oversized or strange picture of the reliability corpus is one failure line or a
// result, never a hang or a crash.
TEST_F(CliTest, TheBadPictureCorpusGivesFailuresNotCrashes) {
    const QDir bad(QStringLiteral(GLYPHCASTER_TEST_DATA "/bad"));
    QStringList pictures;
    for (const QString& name : bad.entryList(QDir::Files, QDir::Name))
        pictures << bad.filePath(name);
    ASSERT_FALSE(pictures.isEmpty());
    QDir(dir_.path()).mkdir("out");
    const Ran ran = Run(QStringList{"-q", "-o", "out"} + pictures);
    EXPECT_EQ(ran.exitCode, 1);
    const QList<QByteArray> lines = ran.err.trimmed().split('\n');
    EXPECT_EQ(lines.size() + EntriesOf(At("out")).size(), pictures.size());
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.startsWith("glyphcaster-cli: " GLYPHCASTER_TEST_DATA "/bad/"))
            << line.toStdString();
}

// GNU parallel runs the command line on slices of a folder's files: the results are the same,
// byte for byte, as one plain run's.
TEST_F(CliTest, UnderGnuParallelTheResultsAreTheSame) {
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    ASSERT_FALSE(parallel.isEmpty()) << "GNU parallel is missing: scripts/install-deps installs it";
    QStringList pictures;
    for (int i = 0; i < 8; ++i) {
        QImage picture(40 + i, 30, QImage::Format_RGB32);
        picture.fill(qRgb(30 * i, 255 - 30 * i, 100));
        pictures << Picture(QStringLiteral("set/p%1.png").arg(i), picture);
    }
    QDir(dir_.path()).mkdir("plain");
    QDir(dir_.path()).mkdir("split");
    ASSERT_EQ(Run({"-q", "-o", "plain", "set"}).exitCode, 0);
    QProcess run;
    run.setWorkingDirectory(dir_.path());
    run.start(parallel,
              QStringList{"--will-cite", "-j2", kCli, "-q", "-o", "split", ":::"} + pictures);
    ASSERT_TRUE(run.waitForFinished(60'000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList results = EntriesOf(At("plain"));
    ASSERT_EQ(results.size(), 8);
    EXPECT_EQ(EntriesOf(At("split")), results);
    for (const QString& name : results)
        EXPECT_EQ(ReadFileBytes(At("split/") + name), ReadFileBytes(At("plain/") + name))
            << name.toStdString();
}

// A list read from a pipe is held only around the positions the run asks for: far behind the
// furthest asked for, a picture is no longer held; the whole list is never in memory.
TEST(PictureSource, HoldsOnlyTheWindowTheRunWorksOn) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    constexpr int kPaths = 200'000;
    std::thread writer([write = ends[1]] {
        QByteArray lines;
        for (int i = 1; i <= kPaths; ++i) lines += "/nowhere/p" + QByteArray::number(i) + ".png\n";
        for (qsizetype done = 0; done < lines.size();) {
            const ssize_t wrote = ::write(write, lines.constData() + done, lines.size() - done);
            if (wrote <= 0) break;
            done += wrote;
        }
        ::close(write);
    });
    cli::CliOptions options;
    options.paths = {QStringLiteral("-")};
    std::atomic<bool> interrupted{false};
    constexpr int kLookAhead = 4;
    cli::PictureSource pictures(options, ends[0], interrupted, -1, kLookAhead);
    EXPECT_TRUE(pictures.streamed());
    int wrong = 0;
    for (int position = 1; position <= kPaths; ++position) {
        if (pictures.Count() < position) ++wrong;
        if (pictures.At(position) != QStringLiteral("/nowhere/p%1.png").arg(position)) ++wrong;
        if (position > 2 * kLookAhead && pictures.At(position - 2 * kLookAhead)) ++wrong;
    }
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pictures.Count(), kPaths);
    EXPECT_TRUE(pictures.complete());
    EXPECT_FALSE(pictures.At(kPaths + 1));
}

TEST(ProgressText, CountRateAndTimeLeft) {
    EXPECT_EQ(cli::ProgressText(0, 100, 0), QStringLiteral("0/100"));
    // 10 done in 2 s: 5 per second, 90 left take 18 s.
    EXPECT_EQ(cli::ProgressText(10, 100, 2000),
              QStringLiteral("10/100  5.0 pictures/s  0:18 left"));
    EXPECT_EQ(cli::ProgressText(1, 201, 1000), QStringLiteral("1/201  1.0 pictures/s  3:20 left"));
    // The input still being read: no total, so no time left.
    EXPECT_EQ(cli::ProgressText(0, -1, 0), QStringLiteral("0"));
    EXPECT_EQ(cli::ProgressText(12, -1, 4000), QStringLiteral("12  3.0 pictures/s"));
}

}  // namespace
}  // namespace glyphcaster
