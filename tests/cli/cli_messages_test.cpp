// What glyphcaster-cli tells a person, run as a shell runs it: where the results went, the reasons
// of failures, hints for mistyped options, several pictures on standard output, and help that fits
// an 80-column terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cwchar>
#include <functional>

#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");
const QString kWindow = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster");
const QImage kSmall = testing::SmallPicture();  // "@ " and " H" with the ramp below
const QStringList kRamp = {"-r", " .:+H#W@"};

using testing::Ran;

// The seconds a run took, which differ from run to run, as "T".
QString WithoutTheTime(const QByteArray& said) {
    return QString::fromUtf8(said).replace(QRegularExpression(QStringLiteral("\\d+\\.\\d s")),
                                           QStringLiteral("T s"));
}

class CliMessagesTest : public ::testing::Test {
protected:
    ~CliMessagesTest() override { testing::EmptyFolder(dir_.path()); }
    Ran Run(const QStringList& arguments, const std::function<void(QProcess&)>& setUp = {}) {
        QProcess cli;
        cli.setWorkingDirectory(dir_.path());
        if (setUp) setUp(cli);
        return testing::RunToItsEnd(cli, kCli, arguments);
    }
    // What a terminal shows of a shell line run on it (a pseudo-terminal through script(1)),
    // its CR LF made LF.
    QByteArray OnATerminal(const QString& line) {
        QProcess terminal;
        terminal.setWorkingDirectory(dir_.path());
        terminal.start("script", {"-q", "-e", "-c", line, "/dev/null"});
        EXPECT_TRUE(terminal.waitForFinished(60'000));
        return terminal.readAllStandardOutput().replace("\r\n", "\n");
    }
    QString At(const QString& relative) const { return dir_.filePath(relative); }
    void Picture(const QString& relative, const QImage& picture = kSmall) {
        QDir(dir_.path()).mkpath(QFileInfo(At(relative)).path());
        testing::SavePng(picture, At(relative));
    }
    QTemporaryDir dir_;
};

// The closing line says where the results went: the file of one, the folder all share, the
// folder a tree was made below, or beside their pictures; the skipped are counted with how to
// have them named, and --ext tells the files of other extensions it passed over.
TEST_F(CliMessagesTest, TheClosingLineSaysWhereTheResultsWent) {
    Picture("a.png");
    Picture("sub/b.png");
    Picture("tree/c.png");
    Picture("tree/deeper/d.png");
    Picture("jpegs/e.jpg");
    Picture("jpegs/f.jpeg");
    WriteFileBytes(At("jpegs/notes.txt"), "not a picture");
    QDir(dir_.path()).mkdir("mixed");
    WriteFileBytes(At("mixed/g.png"), ReadFileBytes(At("a.png")));
    WriteFileBytes(At("mixed/h.jpg"), ReadFileBytes(At("a.png")));
    WriteFileBytes(At("mixed/readme"), "no extension");
    // Left out by the scan's own rules whatever --ext is: neither skipped nor passed over when
    // --ext would not take them either.
    WriteFileBytes(At("mixed/.hidden.jpg"), ReadFileBytes(At("a.png")));
    WriteFileBytes(At("mixed/~draft.jpg"), ReadFileBytes(At("a.png")));
    const struct {
        QStringList arguments;
        int exitCode;
        QString closing;
    } cases[] = {
        {{"a.png"}, 0, "1 converted, 0 failed, T s; written to 'a.txt'"},
        {{"sub/b.png"}, 0, "1 converted, 0 failed, T s; written to 'sub/b.txt'"},
        {{"a.png", "sub/b.png"}, 0, "2 converted, 0 failed, T s; written beside their pictures"},
        {{"-o", "out", "a.png", "sub/b.png"},
         0,
         "2 converted, 0 failed, T s; written into the folder 'out'"},
        {{"-o", "out/", "a.png", "sub/b.png"},
         0,
         "2 converted, 0 failed, T s; written into the folder 'out'"},
        {{"-o", "treeout", "--tree", "tree", "tree"},
         0,
         "2 converted, 0 failed, T s; written below the folder 'treeout'"},
        {{"-o", "-", "a.png", "sub/b.png"},
         0,
         "2 converted, 0 failed, T s; written to standard output"},
        {{"a.png", "missing.png"}, 1, "1 converted, 1 failed, T s; written to 'a.txt'"},
        {{"missing.png"}, 1, "0 converted, 1 failed, T s"},
        // notes.txt is no picture's name: skipped, and how to have it named said.
        {{"-o", "out", "jpegs"},
         0,
         "2 converted, 1 skipped, 0 failed, T s; written into the folder 'out'; --list-skipped "
         "names the skipped"},
        {{"-o", "out", "--ext", "png", "mixed"},
         0,
         "1 converted, 0 failed, T s; written to 'out/g.txt'; --ext png passed over 2 files of "
         "other extensions"},
        {{"-o", "out", "--ext", "jpg", "mixed"},
         0,
         "1 converted, 2 skipped, 0 failed, T s; written to 'out/h.txt'; --list-skipped names the "
         "skipped; --ext jpg passed over 2 files of other extensions"},
        {{"-o", "out", "--ext", "readme", "mixed"},
         1,
         "0 converted, 0 failed, T s; --ext readme "
         "passed over 3 files of other extensions"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run(kRamp + c.arguments);
        EXPECT_EQ(ran.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        const QStringList lines = WithoutTheTime(ran.err).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("glyphcaster-cli: ") + c.closing)
            << c.arguments.join(' ').toStdString();
        QDir(At("out")).removeRecursively();
    }
}

// Standard output a terminal and no -o: the art went to files, and one line before the closing
// line says how to have it shown here. Not with -o, not with -q, not into a pipe (which is told
// where the results went instead), and not when nothing was written.
TEST_F(CliMessagesTest, ATerminalIsToldThatDashOShowsTheArtThere) {
    Picture("a.png");
    const QByteArray hint =
        "glyphcaster-cli: -o - shows the art here instead of writing it to files\n";
    const QString cli = QStringLiteral("'%1' -r ' .:+H#W@' ").arg(kCli);
    // The progress line, each drawing of it taken back with "\r\x1b[K", is left out.
    const QString shown = WithoutTheTime(OnATerminal(cli + "a.png"))
                              .remove(QRegularExpression(QStringLiteral("[^\\n]*\\r\\x1b\\[K")));
    EXPECT_EQ(shown, QString::fromUtf8(hint) +
                         QStringLiteral(
                             "glyphcaster-cli: 1 converted, 0 failed, T s; written to 'a.txt'\n"));
    const QByteArray others =
        OnATerminal(cli + "-o out a.png; " + cli + "-q a.png; " + cli + "a.png | cat; " + cli +
                    "missing.png; " + cli + "-o - a.png");
    EXPECT_FALSE(others.contains(hint)) << others.toStdString();
    EXPECT_EQ(others.count("glyphcaster-cli: "), 6) << others.toStdString();
}

// A failure says its reason: the output folder that cannot be made for want of file
// descriptors, and standard output on a full device.
TEST_F(CliMessagesTest, FailuresSayTheirReason) {
    Picture("a.png");
    Picture("b.png");
    const Ran fewFiles = Run(kRamp + QStringList{"-o", "new", "a.png"}, [](QProcess& cli) {
        cli.setChildProcessModifier([] {
            const rlimit five = {5, 5};
            ::setrlimit(RLIMIT_NOFILE, &five);
        });
    });
    EXPECT_EQ(fewFiles.exitCode, 2);
    EXPECT_EQ(fewFiles.err,
              "glyphcaster-cli: cannot make the output folder 'new': Too many open files\n");

    const Ran full = Run(kRamp + QStringList{"-o", "-", "a.png", "b.png"}, [](QProcess& cli) {
        cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(WithoutTheTime(full.err),
              QStringLiteral("glyphcaster-cli: a.png: cannot write to standard output: No space "
                             "left on device\n"
                             "glyphcaster-cli: b.png: cannot write to standard output: No space "
                             "left on device\n"
                             "glyphcaster-cli: 0 converted, 2 failed, T s\n"));
}

// Ctrl-C while -o - writes: the run still ends with its closing line, as every run does. The
// gate: standard output is a pipe nobody reads, full.
TEST_F(CliMessagesTest, AnInterruptWithDashOStillSaysWhatWasDone) {
    QImage big(1500, 1200, QImage::Format_RGB32);
    big.fill(qRgb(90, 90, 90));
    Picture("big.png", big);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    QProcess cli;
    cli.setWorkingDirectory(dir_.path());
    cli.setChildProcessModifier([&pipe] { ::dup2(pipe[1], STDOUT_FILENO); });
    cli.start(kCli, {"-o", "-", "big.png"});
    ::close(pipe[1]);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int queued = 0;
            return ::ioctl(pipe[0], FIONREAD, &queued) == 0 && queued >= 65536;
        },
        30'000));
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(10'000));
    ::close(pipe[0]);
    EXPECT_EQ(cli.exitCode(), 130);
    EXPECT_EQ(WithoutTheTime(cli.readAllStandardError()),
              QStringLiteral("glyphcaster-cli: 0 converted, 0 failed, T s, interrupted\n"));
}

// Mistyped options: the long option meant, from the program's own list; a file whose name starts
// with '-', with how to name it; --background where it would change nothing is refused.
TEST_F(CliMessagesTest, MistypedOptionsAreAnsweredWithWhatWasMeant) {
    Picture("a.png");
    const QString seeHelp = QStringLiteral(" (see glyphcaster-cli --help)\n");
    const QString dashDash =
        QStringLiteral("; to name a file that starts with '-', put '--' before it");
    const struct {
        QStringList arguments;
        QString said;  // after "glyphcaster-cli: ", before the pointer to --help
    } cases[] = {
        {{"--widht", "80", "a.png"}, "Unknown option 'widht'; did you mean --width?"},
        {{"--colour", "16", "a.png"}, "Unknown option 'colour'; did you mean --colors?"},
        {{"--qiet", "a.png"}, "Unknown option 'qiet'; did you mean --quiet?"},
        {{"--from-setings", "a.png"},
         "Unknown option 'from-setings'; did you mean --from-settings?"},
        {{"-u", "--lists-kipped", "a.png"},
         "Unknown option 'lists-kipped'; did you mean --list-skipped?"},
        {{"-dash.png"}, "Unknown options: d, a" + dashDash},
        {{"--dash.png"}, "Unknown option 'dash.png'" + dashDash},
        {{"--nothing-like-it", "a.png"}, "Unknown option 'nothing-like-it'"},
        {{"-x", "a.png"}, "Unknown option 'x'"},
        {{"--brightness", "-20", "-r", "-.:", "-w80", "--nothing-like-it", "a.png"},
         "Unknown option 'nothing-like-it'"},
        {{"--symbols", "shapes", "--background", "a.png"},
         "--background is for --symbols ramp only: with shapes each character has two colours "
         "of its own"},
        {{"--background", "--symbols", "blocks", "a.png"},
         "--background is for --symbols ramp only: with blocks each character has two colours "
         "of its own"},
        {{"--symbols", "braille", "-f", "html", "--background", "a.png"},
         "--background is for --symbols ramp only: with braille each character has two colours "
         "of its own"},
    };
    for (const auto& c : cases) {
        const Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(ran.err), "glyphcaster-cli: " + c.said + seeHelp)
            << c.arguments.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(At("a.txt")));

    // What the hint says works; --background with the ramp is taken.
    WriteFileBytes(At("-dash.png"), ReadFileBytes(At("a.png")));
    EXPECT_EQ(Run(kRamp + QStringList{"-q", "--", "-dash.png"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(At("-dash.txt")), testing::kSmallPictureText);
    EXPECT_EQ(Run({"-q", "--background", "-f", "ansi", "a.png"}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(At("a.ans")));
}

// Several pictures on standard output: text and ANSI art apart by one empty line (text results
// end in one already), html as one page holding each picture in turn. One picture alone is its
// result's very bytes.
TEST_F(CliMessagesTest, SeveralPicturesOnStandardOutputReadAsOne) {
    Picture("a.png");
    Picture("b.png");
    const QByteArray text = testing::kSmallPictureText;
    const QStringList art = kRamp + QStringList{"-q", "-w", "0", "-o", "-"};
    EXPECT_EQ(Run(art + QStringList{"a.png", "b.png"}).out, text + text);
    EXPECT_EQ(
        Run(art + QStringList{"-f", "ansi", "--colors", "none", "a.png", "b.png", "a.png"}).out,
        "@ \n H\n\n@ \n H\n\n@ \n H\n");
    EXPECT_EQ(Run(art + QStringList{"-f", "ansi", "--colors", "none", "a.png"}).out, "@ \n H\n");

    // The first page as its file has it, but for its end; then the second picture's block,
    // the white its style sheet names written on its cells, and the page's end.
    ASSERT_EQ(Run(art.mid(0, art.size() - 2) + QStringList{"-f", "html", "-o", "pages", "a.png"})
                  .exitCode,
              0);
    const QByteArray alone = ReadFileBytes(At("pages/a.html"));
    const QByteArray end = "</body>\n</html>\n";
    ASSERT_TRUE(alone.endsWith(end));
    ASSERT_TRUE(alone.contains(".a{color:#ffffff}\n")) << alone.toStdString();
    EXPECT_EQ(Run(art + QStringList{"-f", "html", "a.png"}).out, alone);
    const QByteArray secondBlock =
        "<pre role=\"img\" aria-label=\"Text art of b.png\">\n"
        "<i style=color:#000000>@</i><i style=color:#ffffff> </i>\n"
        "<i style=color:#ffffff> </i><i style=color:#808080>H</i>\n"
        "</pre>\n";
    const Ran page = Run(art + QStringList{"-f", "html", "a.png", "b.png"});
    EXPECT_EQ(page.out, alone.chopped(end.size()) + secondBlock + end);

    // Many pictures, each large enough to come in several pieces, its style sheet too (3600
    // colours of several runs each, about 20 bytes a name): still one valid page.
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) GTEST_SKIP() << "tidy is not installed (scripts/install-deps installs it)";
    QImage colours(241, 121, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(x % 60 * 4, y % 60 * 4, 100));
    Picture("c.png", colours);
    Picture("d.png", colours.mirrored());
    const Ran many =
        Run({"-q", "-w", "0", "-f", "html", "-o", "-", "c.png", "a.png", "d.png", "c.png"});
    ASSERT_EQ(many.exitCode, 0);
    ASSERT_GT(many.out.indexOf("</style>"), 65536) << "a sheet of more than one piece";
    EXPECT_EQ(many.out.count("<!DOCTYPE html>"), 1);
    EXPECT_EQ(many.out.count("<pre role=\"img\""), 4);
    EXPECT_TRUE(many.out.endsWith("</pre>\n" + end));
    WriteFileBytes(At("many.html"), many.out);
    QProcess check;
    check.start(tidy, {"-q", "-e", At("many.html")});
    ASSERT_TRUE(check.waitForFinished(60'000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    // Every colour a later picture's cells use is written on them.
    const qsizetype secondPicture =
        many.out.indexOf("<pre role=\"img\"", many.out.indexOf("<pre") + 1);
    EXPECT_FALSE(many.out.mid(secondPicture).contains("class=")) << "a name of another sheet";
}

// The columns a terminal gives a line of text.
int ColumnsOf(const QString& line) {
    const std::wstring wide = line.toStdWString();
    return ::wcswidth(wide.c_str(), wide.size());
}

// Both programs' --help fit an 80-column terminal, every line (in the columns a terminal gives
// its characters: the ramps' blocks and marks are not one byte each).
TEST(Help, FitsAnEightyColumnTerminal) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const QString& program : {kCli, kWindow}) {
        QProcess help;
        help.start(program, {"--help"});
        ASSERT_TRUE(help.waitForFinished(60'000)) << program.toStdString();
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        ASSERT_GT(text.count(u'\n'), 10) << program.toStdString();
        for (const QString& line : text.split(u'\n')) {
            EXPECT_GE(ColumnsOf(line), 0) << "not printable: " << line.toStdString();
            EXPECT_LE(ColumnsOf(line), 80) << program.toStdString() << ": " << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace glyphcaster
