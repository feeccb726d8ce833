// Tests of what glyphcaster-cli takes in: the options over the choices they change, standard
// input (a list of paths, or a picture) read through the real program, and the widths a picture
// is drawn at.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>

#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/picturesource.h"
#include "cli/standardinput.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using cli::CliOptions;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");
const QByteArray kSmallText = testing::kSmallPictureText;  // with the ramp " .:+H#W@"

using testing::Ran;

class CliInputTest : public ::testing::Test {
protected:
    ~CliInputTest() override { testing::EmptyFolder(dir_.path()); }
    // Runs a shell command line in the test's folder, "$CLI" naming the program.
    Ran Shell(const QString& line, const QByteArray& input = {},
              const QMap<QString, QString>& environment = {}) {
        QProcess shell;
        shell.setWorkingDirectory(dir_.path());
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("CLI"), kCli);
        for (auto at = environment.begin(); at != environment.end(); ++at)
            variables.insert(at.key(), at.value());
        shell.setProcessEnvironment(variables);
        return testing::RunToItsEnd(shell, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line},
                                    input);
    }
    QString At(const QString& relative) const { return dir_.filePath(relative); }
    QString Picture(const QString& relative, const QImage& picture = testing::SmallPicture()) {
        QDir(dir_.path()).mkpath(QFileInfo(At(relative)).path());
        testing::SavePng(picture, At(relative));
        return At(relative);
    }
    QTemporaryDir dir_;
};

// The closing line without its time.
QByteArray WithoutTime(QByteArray err) {
    static const QRegularExpression time(QStringLiteral(", [0-9.]+ s"));
    return QString::fromUtf8(err).remove(time).toUtf8();
}

// --- The options over the choices they change ---

// A run's choices, every one away from its default, as the window's stored choices may be.
CliOptions ChoicesAwayFromTheDefaults(const QString& folder) {
    CliOptions base;
    ConversionOptions& c = base.conversion;
    c.reduction = Reduction::Half;
    c.ramp = QStringLiteral(" X");
    c.output = OutputChoice::Folder;
    c.outputFolder = folder;
    c.format = OutputFormat::Html;
    c.width = 7;
    c.widthAtMost = true;
    c.cellRatio = 3.0;
    c.keepUndottedNames = true;  // the command line's own naming, whatever the base
    c.keepFolders = true;
    c.colours = ColourDepth::Sixteen;
    c.background = true;
    c.symbols = Symbols::Braille;
    c.shapeSet = ShapeSet::Ramp;
    c.dither = Dither::Ordered;
    c.lightInk = true;
    c.adjustments = {10, 20, 2.0, false, 5, 200};
    base.nulSeparated = true;
    base.extension = QStringLiteral("png");
    base.extensionGiven = true;
    base.jobs = 3;
    base.quiet = true;
    base.listSkipped = true;
    base.update = true;
    base.widthGiven = true;
    base.sizeGiven = true;
    base.colours = ColourDepth::TwoFiftySix;
    return base;
}

// Every field of the run's choices, as "name=value" lines, so that a difference names its field.
QStringList Described(const CliOptions& o) {
    const ConversionOptions& c = o.conversion;
    const Adjustments& a = c.adjustments;
    return {
        QStringLiteral("reduction=%1").arg(int(c.reduction)),
        QStringLiteral("ramp=%1").arg(c.ramp),
        QStringLiteral("output=%1").arg(int(c.output)),
        QStringLiteral("outputFolder=%1").arg(c.outputFolder),
        QStringLiteral("format=%1").arg(int(c.format)),
        QStringLiteral("width=%1").arg(c.width),
        QStringLiteral("widthAtMost=%1").arg(c.widthAtMost),
        QStringLiteral("cellRatio=%1").arg(c.cellRatio),
        QStringLiteral("keepUndottedNames=%1").arg(c.keepUndottedNames),
        QStringLiteral("treeBase=%1").arg(c.treeBase),
        QStringLiteral("keepFolders=%1").arg(c.keepFolders),
        QStringLiteral("conversion.colours=%1").arg(int(c.colours)),
        QStringLiteral("background=%1").arg(c.background),
        QStringLiteral("symbols=%1").arg(int(c.symbols)),
        QStringLiteral("shapeSet=%1").arg(int(c.shapeSet)),
        QStringLiteral("dither=%1").arg(int(c.dither)),
        QStringLiteral("lightInk=%1").arg(c.lightInk),
        QStringLiteral("adjustments=%1 %2 %3 %4 %5 %6")
            .arg(a.brightness)
            .arg(a.contrast)
            .arg(a.gamma)
            .arg(a.autoLevels)
            .arg(a.black)
            .arg(a.white),
        QStringLiteral("nulSeparated=%1").arg(o.nulSeparated),
        QStringLiteral("extension=%1").arg(o.extension),
        QStringLiteral("extensionGiven=%1").arg(o.extensionGiven),
        QStringLiteral("toStandardOutput=%1").arg(o.toStandardOutput),
        QStringLiteral("outputGiven=%1").arg(o.outputGiven),
        QStringLiteral("jobs=%1").arg(o.jobs),
        QStringLiteral("quiet=%1").arg(o.quiet),
        QStringLiteral("listSkipped=%1").arg(o.listSkipped),
        QStringLiteral("update=%1").arg(o.update),
        QStringLiteral("widthGiven=%1").arg(o.widthGiven),
        QStringLiteral("sizeGiven=%1").arg(o.sizeGiven),
        QStringLiteral("colours=%1").arg(o.colours ? int(*o.colours) : -1),
    };
}

// Each option changes its own choice and only when given: an option not given leaves what the
// choices held (the window's stored ones, with --from-settings) as it was. Every option that
// takes part in a conversion has its row.
TEST_F(CliInputTest, EachOptionChangesItsChoiceOnlyWhenGiven) {
    QDir(dir_.path()).mkdir(QStringLiteral("base"));
    const CliOptions base = ChoicesAwayFromTheDefaults(At("base"));
    const struct {
        QStringList options;
        std::function<void(CliOptions&)> change;
    } cases[] = {
        {{}, [](CliOptions&) {}},
        {{"-s", "quarter"}, [](CliOptions& o) { o.conversion.reduction = Reduction::Quarter; }},
        {{"-r", "ab"}, [](CliOptions& o) { o.conversion.ramp = QStringLiteral("ab"); }},
        {{"--preset", "4"}, [](CliOptions& o) { o.conversion.ramp = QStringLiteral("   #"); }},
        {{"--invert"},
         [](CliOptions& o) {
             o.conversion.ramp = QStringLiteral("X ");
             o.conversion.lightInk = true;
         }},
        {{"-o", "-"},
         [](CliOptions& o) {
             o.outputGiven = true;
             o.toStandardOutput = true;
             o.conversion.output = OutputChoice::BesideSource;
             o.conversion.outputFolder.clear();
         }},
        {{"-o", "elsewhere"},
         [](CliOptions& o) {
             o.outputGiven = true;
             o.conversion.outputFolder = QStringLiteral("elsewhere");
         }},
        {{"-f", "ansi"}, [](CliOptions& o) { o.conversion.format = OutputFormat::Ansi; }},
        {{"-w", "12"},
         [](CliOptions& o) {
             o.conversion.width = 12;
             o.conversion.widthAtMost = false;
         }},
        {{"--cell-ratio", "1.5"}, [](CliOptions& o) { o.conversion.cellRatio = 1.5; }},
        {{"-j", "9"}, [](CliOptions& o) { o.jobs = 9; }},
        {{"--ext", "jpg"}, [](CliOptions& o) { o.extension = QStringLiteral("jpg"); }},
        {{"--colors", "truecolor"}, [](CliOptions& o) { o.colours = ColourDepth::TrueColour; }},
        {{"--colors", "auto"}, [](CliOptions& o) { o.colours.reset(); }},
        {{"--symbols", "blocks"}, [](CliOptions& o) { o.conversion.symbols = Symbols::Blocks; }},
        {{"--shape-set", "ascii"}, [](CliOptions& o) { o.conversion.shapeSet = ShapeSet::Ascii; }},
        {{"--dither", "none"}, [](CliOptions& o) { o.conversion.dither = Dither::None; }},
        {{"--brightness", "-3"}, [](CliOptions& o) { o.conversion.adjustments.brightness = -3; }},
        {{"--contrast", "0"}, [](CliOptions& o) { o.conversion.adjustments.contrast = 0; }},
        {{"--gamma", "0.5"}, [](CliOptions& o) { o.conversion.adjustments.gamma = 0.5; }},
        {{"--levels", "auto"},
         [](CliOptions& o) {
             o.conversion.adjustments.autoLevels = true;
             o.conversion.adjustments.black = 0;
             o.conversion.adjustments.white = 255;
         }},
        {{"--levels", "1:2"},
         [](CliOptions& o) {
             o.conversion.adjustments.black = 1;
             o.conversion.adjustments.white = 2;
         }},
        // Those that only switch on leave a choice that is on as it is.
        {{"-0", "-q", "--list-skipped", "-u"}, [](CliOptions&) {}},
        // --background is refused with any way but the ramp, so it is given with the ramp here.
        {{"--symbols", "ramp", "--background"},
         [](CliOptions& o) { o.conversion.symbols = Symbols::Ramp; }},
        {{"--tree", "base"}, [](CliOptions& o) { o.conversion.treeBase = QStringLiteral("base"); }},
    };
    QDir::setCurrent(dir_.path());
    for (const auto& c : cases) {
        const QStringList arguments =
            QStringList{QStringLiteral("glyphcaster-cli")} + c.options + QStringList{"pic.png"};
        const cli::CommandLine line = cli::ParseCommandLine(arguments, &base);
        ASSERT_EQ(line.usageError, QString()) << c.options.join(' ').toStdString();
        CliOptions expected = base;
        expected.paths = QStringList{QStringLiteral("pic.png")};
        c.change(expected);
        EXPECT_EQ(Described(line.options), Described(expected))
            << c.options.join(' ').toStdString();
        EXPECT_EQ(line.options.paths, expected.paths);
    }
}

// The same through the real program: the window's stored choices (a ramp, half size, a width, a
// dithering and an adjustment) give the same art whichever options that change none of them are
// given with --from-settings.
TEST_F(CliInputTest, OptionsThatChangeNoStoredChoiceLeaveTheStoredArt) {
    Picture("pic.png", testing::MakePicture(8, 8, {{0, 0, Qt::black}, {7, 7, Qt::black}}));
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Corvane.ini");
    WriteFileBytes(ini,
                   "[Glyphcaster]\nOption=2\nCombo=\" .X\"\nText%20Width=3\nDithering=none\n"
                   "Brightness=-40\n");
    const Ran stored = Shell(QStringLiteral("\"$CLI\" --from-settings -o - pic.png"));
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    ASSERT_FALSE(stored.out.isEmpty());
    for (const QString& others :
         {QStringLiteral("--background"), QStringLiteral("-q -u --list-skipped"),
          QStringLiteral("--colors none -j 1"), QStringLiteral("--ext png")}) {
        const Ran ran =
            Shell(QStringLiteral("\"$CLI\" --from-settings %1 -o - pic.png").arg(others));
        EXPECT_EQ(ran.exitCode, 0) << others.toStdString() << ran.err.toStdString();
        EXPECT_EQ(ran.out, stored.out) << others.toStdString();
    }
    // And the stored choices are those taken: without them the art differs.
    EXPECT_NE(Shell(QStringLiteral("\"$CLI\" -o - pic.png")).out, stored.out);
    QFile::remove(ini);
}

// --- How a run is counted ---

// The run's closing line and exit status come from how the job ended, never from its words: a
// run the job refuses before any picture (its output folder gone since the line was read) fails
// with the job's reason; one that converts its picture succeeds whatever the job says at its end.
TEST_F(CliInputTest, TheRunIsCountedByHowTheJobEndedNotByItsWords) {
    Picture("a.png");
    QDir(dir_.path()).mkdir(QStringLiteral("out"));
    const struct {
        QString output;
        int exitCode;
        QByteArray said;
    } cases[] = {
        {At("out"), 0,
         "glyphcaster-cli: 1 converted, 0 failed; written to '" + At("out/a.txt").toUtf8() + "'\n"},
        {At("gone"), 1,
         "glyphcaster-cli: Folder does not exist. Please select another folder.\n"
         "glyphcaster-cli: 0 converted, 1 failed\n"},
    };
    for (const auto& c : cases) {
        CliOptions options;
        options.paths = QStringList{At("a.png")};
        options.conversion.ramp = QStringLiteral(" .:+H#W@");
        options.conversion.output = OutputChoice::Folder;
        options.conversion.outputFolder = c.output;
        const std::atomic<bool> notInterrupted{false};
        char* said = nullptr;
        std::size_t saidSize = 0;
        std::FILE* errors = ::open_memstream(&said, &saidSize);
        int exitCode = -1;
        {
            cli::CliConversion run(
                options, std::make_unique<cli::PictureSource>(options, -1, notInterrupted, -1, 3),
                errors, false, false);
            QObject::connect(&run, &cli::CliConversion::finished,
                             [&](int code) { exitCode = code; });
            run.Start();
            const QDeadlineTimer deadline(60'000);
            while (exitCode < 0 && !deadline.hasExpired()) QCoreApplication::processEvents();
        }
        std::fclose(errors);
        EXPECT_EQ(exitCode, c.exitCode) << c.output.toStdString();
        EXPECT_EQ(WithoutTime(QByteArray(said, qsizetype(saidSize))), c.said);
        std::free(said);
    }
    EXPECT_EQ(ReadFileBytes(At("out/a.txt")), kSmallText);
    EXPECT_FALSE(QFile::exists(At("gone")));
}

// --- Standard input as a list of paths ---

// A read error on the list of paths is not its end: the paths it kept from the run are unknown,
// so the run fails, says why in one line, and converts what it had read.
TEST_F(CliInputTest, AReadErrorOnTheListOfPathsFailsTheRun) {
    Picture("pic.png");
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    const Ran folder = Shell(QStringLiteral("\"$CLI\" -r ' .:+H#W@' -o out pic.png - < folder"));
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(WithoutTime(folder.err),
              "glyphcaster-cli: cannot read the paths from standard input: Is a directory\n"
              "glyphcaster-cli: 1 converted, 1 failed; written to 'out/pic.txt'\n");
    EXPECT_EQ(ReadFileBytes(At("out/pic.txt")), kSmallText);
}

#ifdef GLYPHCASTER_INPUT_READ_FAILS
// The disk fails after the first path was read: that one is converted, the next never read, and
// the run fails. A path cut short by the error is no path.
TEST_F(CliInputTest, AnInputThatFailsAfterItsFirstReadFailsTheRun) {
    Picture("a.png");
    Picture("b.png");
    Picture("b");
    WriteFileBytes(At("list"), "a.png\nb.png\n");
    const struct {
        const char* after;
        QStringList written;
    } cases[] = {
        {"6", {"a.txt"}},  // "a.png\n", then the error
        {"7", {"a.txt"}},  // "a.png\nb": the "b" cut short is no path
    };
    for (const auto& c : cases) {
        const Ran ran = Shell(QStringLiteral("\"$CLI\" -r ' .:+H#W@' -o out - < list"), {},
                              {{"LD_PRELOAD", QStringLiteral(GLYPHCASTER_INPUT_READ_FAILS)},
                               {"INPUT_READ_FAILS_AFTER", QLatin1String(c.after)}});
        EXPECT_EQ(ran.exitCode, 1) << c.after;
        EXPECT_EQ(WithoutTime(ran.err),
                  "glyphcaster-cli: cannot read the paths from standard input: Input/output "
                  "error\nglyphcaster-cli: 1 converted, 1 failed; written to 'out/a.txt'\n")
            << c.after;
        EXPECT_EQ(testing::EntriesOf(At("out")), c.written) << c.after;
        testing::EmptyFolder(At("out"));
    }
}
#endif

// --- A picture piped in ---

// The input's first bytes tell a picture from a list of paths as soon as they can: a list whose
// first path begins like a signature is told by the first byte that differs, without waiting for
// more (a producer may wait for the first result before it sends another path).
TEST(KindOfInput, APictureBySignatureAndAListByTheFirstByteThatDiffers) {
    using cli::InputKind;
    const struct {
        QByteArray head;
        bool complete;
        InputKind kind;
    } cases[] = {
        {"", false, InputKind::NotYetKnown},
        {"", true, InputKind::Paths},
        {"a.png\n", false, InputKind::Paths},
        {"/home/a.png", false, InputKind::Paths},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), false, InputKind::Picture},
        {QByteArray("\xFF\xD8", 2), false, InputKind::NotYetKnown},
        {QByteArray("\xFF\xD8", 2), true, InputKind::Paths},
        {"\x89PNG\r\n\x1A\n", false, InputKind::Picture},
        {"\x89PNG\r\n", false, InputKind::NotYetKnown},
        {"GIF89a", false, InputKind::Picture},
        {"GIF87a", false, InputKind::Picture},
        {"GIF8.png\n", false, InputKind::Paths},
        // A BMP: "BM", its size (any bytes), then four reserved bytes of zero.
        {QByteArray("BM\x36\x10\x0E\x00\x00\x00\x00\x00", 10), false, InputKind::Picture},
        {QByteArray("BM\x36\x10\x0E\x00\x00", 7), false, InputKind::NotYetKnown},
        {"BMW.png\n", false, InputKind::Paths},
        {"BMW\n", true, InputKind::Paths},
        {QByteArray("II*\0", 4), false, InputKind::Picture},
        {QByteArray("MM\0*", 4), false, InputKind::Picture},
        {"II.png\n", false, InputKind::Paths},
        {"MM.png\n", false, InputKind::Paths},
        {QByteArray("RIFF\x24\0\0\0WEBPVP8L", 16), false, InputKind::Picture},
        {QByteArray("RIFF\x24\0\0\0WAVE", 12), false, InputKind::Paths},
        {"RIFF.png\n", false, InputKind::Paths},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::KindOfInput(c.head, c.complete), c.kind)
            << c.head.toHex().toStdString() << (c.complete ? " (complete)" : "");
}

// A GIF of a picture in black, white and grey 100, its pixels stored one code each: a clear
// code before every two keeps the codes three bits wide.
QByteArray Gif(const QImage& picture) {
    QByteArray gif("GIF89a");
    const auto little = [&](int value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    little(picture.width());
    little(picture.height());
    gif += QByteArray("\x81\0\0", 3);  // a table of four colours
    gif += QByteArray("\0\0\0\xFF\xFF\xFF\x64\x64\x64\xFF\xFF\xFF", 12);
    gif += ',';
    little(0);
    little(0);
    little(picture.width());
    little(picture.height());
    gif += QByteArray("\0\x02", 2);  // not interlaced; codes from two bits
    QByteArray data;
    int bits = 0, filled = 0;
    const auto code = [&](int value) {
        bits |= value << filled;
        filled += 3;
        while (filled >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            filled -= 8;
        }
    };
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (count++ % 2 == 0) code(4);
            const QRgb pixel = picture.pixel(x, y);
            code(qRed(pixel) == 0 ? 0 : qRed(pixel) == 100 ? 2 : 1);
        }
    code(5);
    if (filled > 0) data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += QByteArray("\0;", 2);
    return gif;
}

// The picture's bytes in a format the loader reads.
QByteArray Encoded(const QImage& picture, const char* format) {
    if (QByteArray(format) == "gif") return Gif(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(picture)) << format << writer.errorString().toStdString();
    return bytes;
}

// A picture piped in is converted as that picture: without -o its art goes to standard output
// (as -o - sends it), with -o DIR into DIR as "stdin.txt"; named among other pictures it takes
// the place of "-". Whatever type it is, its art is that of the same file named on the line.
TEST_F(CliInputTest, APicturePipedInIsConverted) {
    Picture("a.png");
    WriteFileBytes(At("small.png"), Encoded(testing::SmallPicture(), "png"));
    const QString ramp = QStringLiteral("\"$CLI\" -r ' .:+H#W@' ");
    const struct {
        QString line;
        QByteArray out;
        QStringList written;  // in out/
    } cases[] = {
        {ramp + "- < small.png", kSmallText, {}},
        {"cat small.png | " + ramp + "-", kSmallText, {}},
        {"cat small.png | " + ramp + "-o - -", kSmallText, {}},
        {"cat small.png | " + ramp + "a.png - -", kSmallText + kSmallText, {}},
        {"cat small.png | " + ramp + "-o out -", {}, {"stdin.txt"}},
        {"cat small.png | " + ramp + "-o out - a.png", {}, {"a.txt", "stdin.txt"}},
    };
    QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
    const QMap<QString, QString> temporary{{QStringLiteral("TMPDIR"), At("tmp")}};
    for (const auto& c : cases) {
        const Ran ran = Shell(c.line, {}, temporary);
        EXPECT_EQ(ran.exitCode, 0) << c.line.toStdString() << ran.err.toStdString();
        EXPECT_EQ(ran.out, c.out) << c.line.toStdString();
        EXPECT_EQ(testing::EntriesOf(At("out")), c.written) << c.line.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_EQ(ReadFileBytes(At("out/stdin.txt")), kSmallText) << c.line.toStdString();
        }
        testing::EmptyFolder(At("out"));
        QDir(At("out")).removeRecursively();
        // Nothing is written beside the pictures, and the copy of the picture piped in is gone.
        EXPECT_EQ(testing::EntriesOf(dir_.path()), QStringList({"a.png", "small.png", "tmp"}))
            << c.line.toStdString();
        EXPECT_EQ(testing::EntriesOf(At("tmp")), QStringList()) << c.line.toStdString();
    }
    // Every type by its signature: the art of the file named on the line.
    const QImage picture = testing::MakePicture(
        16, 8, {{0, 0, Qt::black}, {5, 3, Qt::black}, {9, 7, testing::Grey(100)}});
    for (const char* format : {"jpeg", "png", "gif", "bmp", "tiff", "webp"}) {
        const QString file = QStringLiteral("p.") + QLatin1String(format);
        WriteFileBytes(At(file), Encoded(picture, format));
        const Ran named = Shell(ramp + "-o - " + file);
        const Ran piped = Shell("cat " + file + " | " + ramp + "-o - -");
        EXPECT_EQ(named.exitCode, 0) << format << named.err.toStdString();
        EXPECT_EQ(piped.exitCode, 0) << format << piped.err.toStdString();
        EXPECT_FALSE(named.out.isEmpty()) << format;
        EXPECT_EQ(piped.out, named.out) << format;
    }
}

// A damaged picture piped in fails as "-", in one line; a list of paths whose first path begins
// like a signature is still a list.
TEST_F(CliInputTest, APipedPictureThatFailsIsNamedAndAListStaysAList) {
    const Ran damaged =
        Shell(QStringLiteral("printf '\\211PNG\\r\\n\\032\\nnot a picture' | "
                             "\"$CLI\" -o - -"));
    EXPECT_EQ(damaged.exitCode, 1);
    const QList<QByteArray> lines = damaged.err.split('\n');
    ASSERT_GE(lines.size(), 2) << damaged.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("glyphcaster-cli: -: ")) << damaged.err.toStdString();
    EXPECT_EQ(WithoutTime(lines[1]), "glyphcaster-cli: 0 converted, 1 failed");
    EXPECT_TRUE(damaged.out.isEmpty());

    for (const QString name : {"BMW.png", "GIF8.png", "II.png", "RIFF.png"}) {
        Picture(name);
        const Ran ran =
            Shell(QStringLiteral("printf '%1\\n' | \"$CLI\" -r ' .:+H#W@' -o out -").arg(name));
        EXPECT_EQ(ran.exitCode, 0) << name.toStdString() << ran.err.toStdString();
        EXPECT_EQ(ReadFileBytes(At("out/" + QString(name).replace(".png", ".txt"))), kSmallText)
            << name.toStdString();
    }
}

// --- Widths ---

// A width past the pixel limit for a way of drawing says the widest that draws the picture that
// way. A square picture at the default cell ratio has rows = columns / 2 (rounded half up); shapes
// and braille draw each character from 8 x 16 pixels, so 1250 columns take 10000 x 10000 pixels,
// exactly the limit, and 1251 take 10008 x 10016; blocks draw each from 4 x 8, so 2500 columns
// take 10000 x 10000 and 2501 take 10004 x 10008.
TEST_F(CliInputTest, AWidthPastTheLimitOfAWaySaysTheWidestThatDrawsIt) {
    Picture("square.png", testing::MakePicture(10, 10, {{0, 0, Qt::black}}));
    const struct {
        const char* symbols;
        const char* width;
        QByteArray err;
    } cases[] = {
        {"shapes", "5000",
         "at 5000 characters wide its art would be drawn from 40000 x 40000 pixels, more than the "
         "100 megapixels this program converts; this picture is drawn at most 1250 characters "
         "wide this way"},
        {"braille", "5000",
         "at 5000 characters wide its art would be drawn from 40000 x 40000 pixels, more than the "
         "100 megapixels this program converts; this picture is drawn at most 1250 characters "
         "wide this way"},
        {"shapes", "1251",
         "at 1251 characters wide its art would be drawn from 10008 x 10016 pixels, more than the "
         "100 megapixels this program converts; this picture is drawn at most 1250 characters "
         "wide this way"},
        {"blocks", "5000",
         "at 5000 characters wide its art would be drawn from 20000 x 20000 pixels, more than the "
         "100 megapixels this program converts; this picture is drawn at most 2500 characters "
         "wide this way"},
        {"blocks", "2501",
         "at 2501 characters wide its art would be drawn from 10004 x 10008 pixels, more than the "
         "100 megapixels this program converts; this picture is drawn at most 2500 characters "
         "wide this way"},
    };
    for (const auto& c : cases) {
        const Ran ran = Shell(QStringLiteral("\"$CLI\" -q --symbols %1 -w %2 -o - square.png")
                                  .arg(c.symbols, c.width));
        EXPECT_EQ(ran.exitCode, 1) << c.symbols << " " << c.width;
        EXPECT_EQ(ran.err, "glyphcaster-cli: square.png: " + c.err + "\n")
            << c.symbols << " " << c.width;
        EXPECT_TRUE(ran.out.isEmpty());
    }
}

// The ramp at one character per pixel leaves out a picture's first row and column, as the
// window's results do: a picture one pixel wide or tall keeps that result (one more line break
// after its rows: none for 1 x 1 and 5000 x 1, 4999 empty rows for 1 x 5000), and the run says
// why it holds no character. A width draws it: 3 columns of a square at the default cell ratio
// are round(1.5) = 2 rows, of white.
TEST_F(CliInputTest, APictureThatGivesNoCharacterSaysWhy) {
    Picture("dot.png", testing::MakePicture(1, 1));
    Picture("line.png", testing::MakePicture(5000, 1));
    Picture("post.png", testing::MakePicture(1, 5000));
    const QByteArray why =
        ": no character drawn: one character per pixel leaves out a picture's first row and "
        "column, and this one, at the size asked, is one pixel wide or tall (a width, -w N, draws "
        "it)\n";
    const struct {
        QString options;
        const char* picture;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {"", "dot.png", "\r\n", "glyphcaster-cli: dot.png" + why},
        {"", "line.png", "\r\n", "glyphcaster-cli: line.png" + why},
        {"", "post.png", QByteArray("\r\n").repeated(5000), "glyphcaster-cli: post.png" + why},
        {"-f html -w 0", "dot.png", {}, "glyphcaster-cli: dot.png" + why},
        {"-q", "dot.png", "\r\n", ""},
        {"-w 3", "dot.png", "   \r\n   \r\n\r\n", ""},
        {"", "small.png", kSmallText, ""},
    };
    Picture("small.png");
    for (const auto& c : cases) {
        const Ran ran = Shell(QStringLiteral("\"$CLI\" -r ' .:+H#W@' %1 -o - %2")
                                  .arg(c.options, QLatin1String(c.picture)));
        const QString what = c.options + QLatin1Char(' ') + QLatin1String(c.picture);
        EXPECT_EQ(ran.exitCode, 0) << what.toStdString();
        if (!c.out.isEmpty()) {
            EXPECT_EQ(ran.out, c.out) << what.toStdString();
        }
        QByteArray said = WithoutTime(ran.err);
        said.replace("glyphcaster-cli: 1 converted, 0 failed; written to standard output\n", "");
        EXPECT_EQ(said, c.err) << what.toStdString();
    }
}

}  // namespace
}  // namespace glyphcaster
