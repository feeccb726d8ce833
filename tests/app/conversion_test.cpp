// Tests of whole runs in the window: results, reports, sizes, stop, and the command line's same
// bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "support/pictures.h"
#include "support/png16.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

using testing::EntriesOf;
using testing::MakePicture;
using testing::ReadFileBytes;
using testing::SavePng;
using testing::WriteFileBytes;

const QRgb kBlack = qRgb(0, 0, 0);
const QImage kSmall = testing::SmallPicture();
const QByteArray kSmallText = testing::kSmallPictureText;
const QString kDoneMessage = QStringLiteral("Done.");

QByteArray RowsOf(int rows, int columns, char character) {
    return (QByteArray(columns, character) + "\r\n").repeated(rows) + "\r\n";
}

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TEMP", QFile::encodeName(temp_.path()));
        MakeForm({});
    }

    void MakeForm(const QString& resizeHelper, ResizeTimings timings = {}) {
        form_.reset();
        Form1Options options(GLYPHCASTER_PROGRAM_DIR);
        options.resizeHelper = resizeHelper;
        options.resizeTimings = timings;
        form_ = std::make_unique<Form1>(dialogs_, settings_, options);
        testing::Ui(*form_).Combo1->setEditText(QStringLiteral(" .:+H#W@"));
        testing::Ui(*form_).Text1->setText(out_.path());
    }

    QString Source(const QString& name, const QImage& picture) {
        const QString path = sources_.filePath(name);
        SavePng(picture, path);
        return path;
    }

    void Add(const QStringList& paths) { form_->fileList().AppendMany(paths); }

    void Convert() {
        QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
        testing::Ui(*form_).PushButton2->click();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30'000));
        }
    }

    // True once a picture's working copy is made, so its helper is about to run or running.
    bool WorkingCopyMade() const {
        QDirIterator files(temp_.path(), {QStringLiteral("temp.*")}, QDir::Files,
                           QDirIterator::Subdirectories);
        return files.hasNext();
    }

    QStringList Reports() const {
        QStringList reports;
        for (const MessageRequest& message : dialogs_.messages)
            if (message.title == QStringLiteral("Application Error")) reports << message.text;
        return reports;
    }

    QTemporaryDir temp_, sources_, out_, config_;
    // Boxes run a nested event loop, as real ones do.
    testing::SpinningDialogs dialogs_{30};
    SettingsStore settings_{config_.filePath(QStringLiteral("Corvane.ini"))};
    std::unique_ptr<Form1> form_;
};

TEST_F(ConversionTest, WritesEachPictureIntoTheOutputFolderAndResetsTheWindow) {
    Add({Source("a.b.png", kSmall), Source("plain.png", MakePicture(2, 2, {{1, 1, kBlack}}))});
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("a.b.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(out_.filePath("plain.txt")), QByteArray("@\r\n\r\n"));
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"a.b.txt", "plain.txt"}));
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({kDoneMessage}));
    EXPECT_EQ(testing::Ui(*form_).ProgressBar1->value(), 0);
    EXPECT_EQ(testing::Ui(*form_).ProgressBar1->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(testing::Ui(*form_).ProgressBar2->value(), 0);
    EXPECT_EQ(form_->pointerState(), PointerState::Default);
    EXPECT_FALSE(form_->conversionJob().running());
    EXPECT_TRUE(EntriesOf(temp_.path()).isEmpty()) << "the run's private folder is gone";
    EXPECT_EQ(testing::Ui(*form_).RichTextBox1->plainText(), QStringLiteral("@\r\n\r\n"));
    EXPECT_FALSE(testing::Ui(*form_).RichTextBox1->isEnabled());
}

// Esc during a run stops it after the picture being written: its result stays, no other is made,
// the window is put back as at a run's end and says how far the run came; the list stays. Esc at
// the first, a middle and the last picture: at the last, every picture was converted, and the
// run says "Done." as any run that converted them all. (A picture's art is shown just before its
// result is written.)
TEST_F(ConversionTest, EscStopsTheRunAfterThePictureBeingWritten) {
    Add({Source("a.png", kSmall), Source("b.png", kSmall), Source("c.png", kSmall)});
    form_->show();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    const struct {
        int stopAt;
        QStringList results;
        const char* said;
    } cases[] = {{1, {"a.txt"}, "Stopped after 1 of 3 pictures."},
                 {2, {"a.txt", "b.txt"}, "Stopped after 2 of 3 pictures."},
                 {3, {"a.txt", "b.txt", "c.txt"}, "Done."}};
    for (const auto& c : cases) {
        QDir(out_.path()).removeRecursively();
        QDir().mkpath(out_.path());
        dialogs_.messages.clear();
        int drawn = 0;
        const QMetaObject::Connection pressEsc =
            QObject::connect(&form_->conversionJob(), &ConversionJob::rendered, form_.get(),
                             [&](const ColouredText& art) {
                                 if (!art.picture.isNull() && ++drawn == c.stopAt)
                                     QTest::keyClick(form_.get(), Qt::Key_Escape);
                             });
        Convert();
        QObject::disconnect(pressEsc);
        EXPECT_EQ(EntriesOf(out_.path()), c.results) << c.stopAt;
        EXPECT_EQ(dialogs_.messageTexts(), QStringList({c.said})) << c.stopAt;
        EXPECT_EQ(testing::Ui(*form_).ProgressBar1->value(), 0);
        EXPECT_EQ(testing::Ui(*form_).ProgressBar1->text(), QStringLiteral("Progress Bar"));
        EXPECT_EQ(form_->pointerState(), PointerState::Default);
        EXPECT_EQ(form_->fileList().Count(), 3);
        EXPECT_TRUE(QTest::qWaitFor([this] { return EntriesOf(temp_.path()).isEmpty(); }, 5000))
            << c.stopAt << ": the run's private folder is gone";
    }
}

TEST_F(ConversionTest, BesideTheSourceIgnoresTheFolderBox) {
    testing::Ui(*form_).Option5->click();
    testing::Ui(*form_).Text1->setText(QStringLiteral("/no/such/folder"));
    Add({Source("pic.png", kSmall)});
    Convert();
    EXPECT_EQ(ReadFileBytes(sources_.filePath("pic.txt")), kSmallText);
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({kDoneMessage}));
}

TEST_F(ConversionTest, ChecksBeforeTheRunShowTheirMessageAndConvertNothing) {
    Convert();
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({"No files added."}));

    dialogs_.messages.clear();
    Add({Source("pic.png", kSmall)});
    testing::Ui(*form_).Text1->setText(out_.filePath("missing"));
    Convert();
    EXPECT_EQ(dialogs_.messageTexts(),
              QStringList({"Folder does not exist. Please select another folder."}));

    dialogs_.messages.clear();
    testing::Ui(*form_).Text1->setText(out_.path());
    testing::Ui(*form_).Combo1->setEditText(QString());
    Convert();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(QStringLiteral("ramp is empty")));
    EXPECT_TRUE(EntriesOf(out_.path()).isEmpty());
    EXPECT_FALSE(form_->conversionJob().running());

    // A hand-edited Text Width past the widest made: said once, before the run, not in an error
    // report for each picture.
    dialogs_.messages.clear();
    testing::Ui(*form_).Combo1->setEditText(QStringLiteral(" #"));
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("100000"));
    Add({Source("two.png", kSmall), Source("three.png", kSmall)});
    Convert();
    EXPECT_EQ(dialogs_.messageTexts(),
              QStringList({"The Text Width is too wide: a width of 100000 characters is more than "
                           "the 5000 this program makes."}));
    EXPECT_TRUE(EntriesOf(out_.path()).isEmpty());
}

TEST_F(ConversionTest, ASecondRunReplacesTheEarlierOutputs) {
    const QString source = Source("pic.png", MakePicture(3, 2));
    Add({source});
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), QByteArray("  \r\n\r\n"));
    SavePng(kSmall, source);
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), kSmallText);
}

TEST_F(ConversionTest, BadSourcesAreReportedOnceAndTheOthersConvert) {
    const QString notes = sources_.filePath("notes.png");
    WriteFileBytes(notes, "not a picture");
    const QString missing = sources_.filePath("missing.png");
    Add({Source("first.png", kSmall), missing, notes, Source("last.png", kSmall)});
    WriteFileBytes(out_.filePath("notes.txt"), "an earlier result");
    Convert();

    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(missing)) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].contains(notes)) << reports[1].toStdString();
    for (const QString& report : reports)
        EXPECT_TRUE(report.contains(
            QStringLiteral("in Pictoscribe2021/08/31.Form1.PushButton2_Click at line 128")));
    EXPECT_EQ(ReadFileBytes(out_.filePath("first.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(out_.filePath("last.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(out_.filePath("notes.txt")), QByteArray("an earlier result"));
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"first.txt", "last.txt", "notes.txt"}));
    EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
}

// A picture whose file name has no extension has no working copy in the window: it fails at its
// load, reported once with the load's label, and nothing is written for it (no ".txt", the
// name the naming rule would give it, hidden and shared by every such picture); the others
// convert, both before and after it, in any size.
TEST_F(ConversionTest, APictureNamedWithoutAnExtensionFailsAtItsLoadAndWritesNothing) {
    for (const Reduction size : {Reduction::None, Reduction::Half}) {
        SCOPED_TRACE(size == Reduction::None ? "full size" : "half");
        dialogs_.messages.clear();
        for (const QString& old : QDir(out_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out_.filePath(old));
        form_->fileList().Clear();
        (size == Reduction::None ? testing::Ui(*form_).Option1 : testing::Ui(*form_).Option2)
            ->click();
        const QString noExtension = Source("noext", kSmall);
        const QString hidden = Source(".hidden", kSmall);
        Add({Source("first.png", kSmall), noExtension, hidden, Source("last.png", kSmall)});
        Convert();
        const QStringList reports = Reports();
        ASSERT_EQ(reports.size(), 2) << reports.join("\n").toStdString();
        const QString why =
            QStringLiteral("its file name has no extension, so no working copy of it was made");
        EXPECT_TRUE(reports[0].startsWith(
            QStringLiteral("Cannot load the picture \"%1\": %2\r\n").arg(noExtension, why)))
            << reports[0].toStdString();
        EXPECT_TRUE(reports[1].startsWith(
            QStringLiteral("Cannot load the picture \"%1\": %2\r\n").arg(hidden, why)))
            << reports[1].toStdString();
        for (const QString& report : reports)
            EXPECT_TRUE(report.contains(
                QStringLiteral("in Pictoscribe2021/08/31.Form1.PushButton2_Click at line 128")));
        EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"first.txt", "last.txt"}));
        EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
        EXPECT_TRUE(EntriesOf(temp_.path()).isEmpty()) << "no copy is left behind";
    }
}

// A run made with adjusted tones says so with its closing word, and how to put them back; a run
// at the defaults says "Done." alone.
TEST_F(ConversionTest, TheClosingWordNamesTheAdjustedTones) {
    const struct {
        const char* brightness;
        const char* levels;
        const char* details;
    } rows[] = {
        {"0", "0:255", ""},
        {"30", "0:255",
         "Made with adjusted tones: brightness 30. Options ▸ Reset Adjustments sets them back."},
        {"0", "auto",
         "Made with adjusted tones: auto levels. Options ▸ Reset Adjustments sets them back."},
    };
    Add({Source("pic.png", kSmall)});
    for (const auto& row : rows) {
        settings_.SaveSetting(SettingKey::Brightness, QLatin1String(row.brightness));
        settings_.SaveSetting(SettingKey::Levels, QLatin1String(row.levels));
        dialogs_.messages.clear();
        Convert();
        ASSERT_FALSE(dialogs_.messages.empty());
        EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
        EXPECT_EQ(dialogs_.messages.back().details, QString::fromUtf8(row.details));
    }
    // An empty list's word is no run's closing word.
    form_->fileList().Clear();
    dialogs_.messages.clear();
    Convert();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages.back().text, QStringLiteral("No files added."));
    EXPECT_TRUE(dialogs_.messages.back().details.isEmpty());
}

TEST_F(ConversionTest, AWriteThatFailsIsReportedAndKeepsTheEarlierResult) {
    WriteFileBytes(out_.filePath("pic.txt"), "an earlier result");
    QFile::setPermissions(out_.path(), QFile::ReadOwner | QFile::ExeOwner);
    Add({Source("pic.png", kSmall)});
    Convert();
    QFile::setPermissions(out_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Permission denied")))
        << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("at line 138")));
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), QByteArray("an earlier result"));
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"pic.txt"}));
}

// Reductions round up: 41 x 21 halves to 21 x 11 and quarters to 11 x 6. A real JPEG takes
// the helper's own JPEG path, a PNG the general one.
TEST_F(ConversionTest, HalfAndQuarterReduceBeforeRendering) {
    QImage black(41, 21, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString jpeg = sources_.filePath("black-jpeg.jpg");
    ASSERT_TRUE(black.save(jpeg, "JPEG", 95));
    Add({Source("black-png.png", black), jpeg});
    const struct {
        QRadioButton* option;
        QByteArray expected;
    } cases[] = {
        {testing::Ui(*form_).Option2, RowsOf(10, 20, '@')},
        {testing::Ui(*form_).Option3, RowsOf(5, 10, '@')},
        {testing::Ui(*form_).Option1, RowsOf(20, 40, '@')},
    };
    for (const auto& c : cases) {
        c.option->click();
        Convert();
        for (const char* output : {"black-png.txt", "black-jpeg.txt"})
            EXPECT_EQ(ReadFileBytes(out_.filePath(output)), c.expected)
                << c.option->objectName().toStdString() << " " << output;
    }
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join("\n").toStdString();
}

TEST_F(ConversionTest, AFailingHelperIsReportedAndNothingIsWritten) {
    const QString helper = temp_.filePath("failing-helper");
    testing::WriteScript(helper, "echo 'out of paper' >&2; exit 1");
    MakeForm(helper);
    WriteFileBytes(out_.filePath("pic.txt"), "an earlier result");
    testing::Ui(*form_).Option2->click();
    Add({Source("pic.png", kSmall)});
    Convert();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("out of paper"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("at line 126")));
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), QByteArray("an earlier result"));
    EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
}

// A result that cannot be written is reported while the run waits: never two boxes at once,
// reports in list order, and exactly one "Done.", always last. Writes fail where a folder holds
// the result's name.
TEST_F(ConversionTest, FailedWritesAreReportedOneAtATimeInOrderBeforeOneDone) {
    const QList<QList<int>> failing = {{1}, {2}, {4}, {2, 3}};
    for (const QList<int>& cases : failing) {
        dialogs_.messages.clear();
        form_->fileList().Clear();
        for (const QString& entry : testing::EntriesOf(out_.path())) {
            QFile::remove(out_.filePath(entry));
            QDir(out_.path()).rmdir(entry);
        }
        QStringList sources;
        for (int i = 1; i <= 4; ++i) {
            sources << Source(QStringLiteral("p%1.png").arg(i), kSmall);
            if (cases.contains(i)) QDir(out_.path()).mkdir(QStringLiteral("p%1.txt").arg(i));
        }
        Add(sources);
        Convert();
        // A report that came late would come within this time.
        EXPECT_FALSE(QTest::qWaitFor(
            [&] { return dialogs_.messages.size() > size_t(cases.size()) + 1; }, 100));
        QStringList expected;
        for (const int i : cases) expected << out_.filePath(QStringLiteral("p%1.txt").arg(i));
        const QStringList texts = dialogs_.messageTexts();
        ASSERT_EQ(texts.size(), cases.size() + 1) << texts.join("\n").toStdString();
        for (int i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(texts.at(i).contains(expected.at(i)) && texts.at(i).contains("at line 138"))
                << texts.at(i).toStdString();
        EXPECT_EQ(texts.last(), kDoneMessage);
        EXPECT_EQ(dialogs_.mostOpenAtOnce, 1);
    }
}

// Two pictures of one name from different folders into one folder: the later one is written as
// "photo2 (2).txt" instead of replacing the earlier result of the same run. The same source
// listed twice still gives one result, and a second run replaces what the first one wrote.
TEST_F(ConversionTest, SameNamesFromDifferentFoldersNeverReplaceEachOtherInARun) {
    QDir(sources_.path()).mkdir("holiday");
    const QString first = Source("photo2.JPG", kSmall);
    const QString second = Source("holiday/photo2.jpg", MakePicture(2, 2, {{1, 1, kBlack}}));
    Add({first, second, first});
    Convert();
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"photo2 (2).txt", "photo2.txt"}));
    EXPECT_EQ(ReadFileBytes(out_.filePath("photo2.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(out_.filePath("photo2 (2).txt")), QByteArray("@\r\n\r\n"));
    SavePng(MakePicture(2, 2), first);
    form_->fileList().Clear();
    Add({first});
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("photo2.txt")), QByteArray(" \r\n\r\n"));
}

// A named pipe or a device in the list is no picture: reported at the load label with its
// reason, and the run goes on and ends (opening a pipe would otherwise wait for ever).
TEST_F(ConversionTest, PipesAndDevicesAreReportedAndTheRunGoesOn) {
    const QString pipe = sources_.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // A device by a picture's name (a name without an extension fails before it is opened).
    const QString device = sources_.filePath("zero.png");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (QRadioButton* size : {testing::Ui(*form_).Option1, testing::Ui(*form_).Option2}) {
        size->click();
        dialogs_.messages.clear();
        form_->fileList().Clear();
        Add({pipe, device, Source("good.png", kSmall)});
        Convert();
        const QStringList reports = Reports();
        ASSERT_EQ(reports.size(), 2) << reports.join("\n").toStdString();
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Cannot load the picture \"") + pipe +
                                          QStringLiteral("\": it is not a regular file")))
            << reports[0].toStdString();
        EXPECT_TRUE(reports[1].contains(QStringLiteral("zero.png\": it is not a regular file")))
            << reports[1].toStdString();
        for (const QString& report : reports) EXPECT_TRUE(report.contains("at line 128"));
        EXPECT_TRUE(QFile::exists(out_.filePath("good.txt")));
        EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
    }
}

// A file that is no picture reads the same whatever the size: its own name and the real
// reason, never the run's private working copy.
TEST_F(ConversionTest, ANonPictureIsReportedAlikeAtEverySize) {
    const QString notes = sources_.filePath("notes.png");
    WriteFileBytes(notes, "plain words, not a picture");
    Add({notes});
    QStringList seen;
    for (QRadioButton* size :
         {testing::Ui(*form_).Option1, testing::Ui(*form_).Option2, testing::Ui(*form_).Option3}) {
        size->click();
        dialogs_.messages.clear();
        Convert();
        ASSERT_EQ(Reports().size(), 1) << size->objectName().toStdString();
        seen << Reports().first();
    }
    for (const QString& report : seen) {
        EXPECT_TRUE(report.startsWith(QStringLiteral("Cannot load the picture \"") + notes))
            << report.toStdString();
        EXPECT_FALSE(report.contains(temp_.path())) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("at line 128")));
    }
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

// The command line converts with the window's rules: for one set of pictures of every kind the
// loader treats its own way (a turned JPEG, transparency, a BMP, a TIFF from a plugin, a 16-bit
// PNG with a transparent colour), its results are the window's, byte for byte, at every size.
TEST_F(ConversionTest, TheCommandLineWritesTheWindowsResults) {
    QImage photo(61, 43, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y,
                           qRgba((x * 9) % 256, (y * 5) % 256, (x + y) * 3 % 256,
                                 x < 10 ? 40 * (y % 6) : 255));
    const QString turned = sources_.filePath("turned.jpg");
    WriteFileBytes(turned,
                   testing::JpegWithOrientation(photo.convertToFormat(QImage::Format_RGB32), 6));
    const QString clear = sources_.filePath("clear.png");
    SavePng(photo, clear);
    const QString bmp = sources_.filePath("plain.bmp");
    ASSERT_TRUE(photo.convertToFormat(QImage::Format_RGB32).save(bmp, "BMP"));
    const QString tiff = sources_.filePath("scan.tif");
    ASSERT_TRUE(photo.save(tiff, "TIFF"));
    const testing::Rgb16 see{51657, 51657, 51657}, through{4112, 4112, 4112};
    std::vector<testing::Rgb16> deepPixels;
    for (int i = 0; i < 12 * 9; ++i) deepPixels.push_back(i % 3 ? see : through);
    const QString deep = sources_.filePath("deep.png");
    WriteFileBytes(deep, testing::Rgb16PngWithTransparentColour(12, 9, deepPixels, through));
    const QStringList set = {turned, clear, bmp, tiff, deep};
    Add(set);
    const struct {
        QRadioButton* option;
        const char* size;
    } sizes[] = {{testing::Ui(*form_).Option1, "full"},
                 {testing::Ui(*form_).Option2, "half"},
                 {testing::Ui(*form_).Option3, "quarter"}};
    for (const auto& size : sizes) {
        size.option->click();
        Convert();
        ASSERT_TRUE(Reports().isEmpty()) << Reports().join("\n").toStdString();
        QTemporaryDir cliOut;
        QProcess cli;
        cli.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli"),
                  QStringList{"-s", size.size, "-r", " .:+H#W@", "-o", cliOut.path()} + set);
        ASSERT_TRUE(cli.waitForFinished(60'000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        const QStringList results = EntriesOf(out_.path());
        ASSERT_EQ(results.size(), set.size());
        EXPECT_EQ(EntriesOf(cliOut.path()), results);
        for (const QString& name : results)
            EXPECT_EQ(ReadFileBytes(cliOut.filePath(name)), ReadFileBytes(out_.filePath(name)))
                << name.toStdString() << " at " << size.size;
    }
}

// The window's result choices: at their defaults (absent, or stored as "0" and "txt") a result is
// the design's, the small picture's hand-worked text; any other width, format, size, symbols and
// dithering give the command line's bytes and name for the same choices (-w with its default
// cell ratio, -f, --symbols, --dither). At the
// default width pages and ANSI text are 160 characters wide at most, as the command line's; one
// character per pixel for them is a choice of its own ("pixels").
TEST_F(ConversionTest, ResultChoicesGiveTheDesignsBytesOrTheCommandLines) {
    const QString pic = Source("pic.png", kSmall);
    Add({pic});
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), kSmallText) << "no keys stored";
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("0"));
    settings_.SaveSetting(SettingKey::ResultFormat, QStringLiteral("txt"));
    Convert();
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), kSmallText) << "the defaults stored";

    form_->fileList().Clear();
    QImage photo(401, 43, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 9) % 256, (y * 5) % 256, (x + y) * 3 % 256));
    // A plain JPEG: at a width it is decoded at a smaller scale (20 columns of 401 pixels need 21:
    // 1/8 of it), in the window as on the command line.
    const QString source = sources_.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(source, "JPG"));
    Add({source});
    const struct {
        const char* width;
        const char* format;
        QRadioButton* size;
        QStringList cli;
        const char* result;
        const char* symbols = "ramp";
        const char* dithering = "auto";
        // Options > Adjust Picture, as stored (Brightness, Contrast, Gamma, Levels), and given to
        // the command line as --brightness, --contrast, --gamma and --levels.
        std::array<const char*, 4> adjustments = {"0", "0", "1", "0:255"};
    } cases[] = {
        {"20", "txt", testing::Ui(*form_).Option1, {"-w", "20"}, "photo.txt"},
        {"pixels", "html", testing::Ui(*form_).Option1, {"-w", "0", "-f", "html"}, "photo.html"},
        {"0", "html", testing::Ui(*form_).Option1, {"-f", "html"}, "photo.html"},
        {"0", "ansi", testing::Ui(*form_).Option1, {"-f", "ansi"}, "photo.ans"},
        {"25",
         "ansi",
         testing::Ui(*form_).Option2,
         {"-s", "half", "-w", "25", "-f", "ansi"},
         "photo.ans"},
        {"12",
         "html",
         testing::Ui(*form_).Option3,
         {"-s", "quarter", "-w", "12", "-f", "html"},
         "photo.html"},
        // Each way of drawing, and dithering, as the command line draws them.
        {"0", "txt", testing::Ui(*form_).Option1, {"--symbols", "shapes"}, "photo.txt", "shapes"},
        {"30",
         "html",
         testing::Ui(*form_).Option1,
         {"-w", "30", "-f", "html", "--symbols", "blocks"},
         "photo.html",
         "blocks"},
        {"0",
         "ansi",
         testing::Ui(*form_).Option2,
         {"-s", "half", "-f", "ansi", "--symbols", "braille", "--dither", "ordered"},
         "photo.ans",
         "braille",
         "ordered"},
        {"20",
         "txt",
         testing::Ui(*form_).Option1,
         {"-w", "20", "--dither", "diffusion"},
         "photo.txt",
         "ramp",
         "diffusion"},
        // The adjustments, in each kind of art and format.
        {"0",
         "txt",
         testing::Ui(*form_).Option1,
         {},
         "photo.txt",
         "ramp",
         "auto",
         {"-30", "40", "1.75", "12:240"}},
        {"40",
         "html",
         testing::Ui(*form_).Option2,
         {"-s", "half", "-w", "40", "-f", "html", "--symbols", "shapes"},
         "photo.html",
         "shapes",
         "auto",
         {"0", "0", "1", "auto"}},
        {"30",
         "ansi",
         testing::Ui(*form_).Option1,
         {"-w", "30", "-f", "ansi", "--symbols", "blocks"},
         "photo.ans",
         "blocks",
         "auto",
         {"20", "0", "0.5", "0:255"}},
        {"25",
         "txt",
         testing::Ui(*form_).Option1,
         {"-w", "25", "--symbols", "braille"},
         "photo.txt",
         "braille",
         "auto",
         {"0", "-20", "1", "auto"}},
    };
    for (const auto& c : cases) {
        settings_.SaveSetting(SettingKey::TextWidth, QLatin1String(c.width));
        settings_.SaveSetting(SettingKey::ResultFormat, QLatin1String(c.format));
        settings_.SaveSetting(SettingKey::Symbols, QLatin1String(c.symbols));
        settings_.SaveSetting(SettingKey::Dithering, QLatin1String(c.dithering));
        const SettingKey adjustmentKeys[] = {SettingKey::Brightness, SettingKey::Contrast,
                                             SettingKey::Gamma, SettingKey::Levels};
        for (std::size_t k = 0; k < 4; ++k)
            settings_.SaveSetting(adjustmentKeys[k], QLatin1String(c.adjustments[k]));
        c.size->click();
        QDir(out_.path()).removeRecursively();
        QDir().mkpath(out_.path());
        Convert();
        ASSERT_TRUE(Reports().isEmpty()) << Reports().join("\n").toStdString();
        const QStringList adjusted = {"--brightness",   c.adjustments[0], "--contrast",
                                      c.adjustments[1], "--gamma",        c.adjustments[2],
                                      "--levels",       c.adjustments[3]};
        auto cliResult = [&](const QStringList& arguments) {
            QTemporaryDir cliOut;
            QProcess cli;
            cli.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli"),
                      QStringList{"-q", "-r", " .:+H#W@", "-o", cliOut.path()} + arguments +
                          QStringList{source});
            EXPECT_TRUE(cli.waitForFinished(60'000));
            EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
            return ReadFileBytes(cliOut.filePath(c.result));
        };
        const QByteArray fromTheCli = cliResult(c.cli + adjusted);
        EXPECT_EQ(EntriesOf(out_.path()), QStringList({c.result})) << c.cli.join(' ').toStdString();
        EXPECT_EQ(ReadFileBytes(out_.filePath(c.result)), fromTheCli)
            << (c.cli + adjusted).join(' ').toStdString();
        // The adjustments change the art (or, at their defaults, nothing at all).
        const bool atTheDefaults =
            adjusted == QStringList{"--brightness", "0", "--contrast", "0",
                                    "--gamma",      "1", "--levels",   "0:255"};
        EXPECT_EQ(fromTheCli == cliResult(c.cli), atTheDefaults)
            << (c.cli + adjusted).join(' ').toStdString();
    }
}

// With Keep Folders each result goes to its picture's place below the folder its entry was added
// from, as --tree does: a dropped folder's tree is kept below the output folder; a file added
// alone goes into the output folder itself.
TEST_F(ConversionTest, KeepFoldersPutsResultsAtTheirPicturesPlaces) {
    settings_.SaveSetting(SettingKey::KeepFolders, QStringLiteral("True"));
    QDir(sources_.path()).mkpath("trip/day1");
    QDir(sources_.path()).mkpath("trip/day2");
    Source("trip/day1/IMG_0001.png", kSmall);
    Source("trip/day2/IMG_0001.png", kSmall);
    const QString alone = Source("alone.png", kSmall);
    form_->listFiller().ScanFolder(sources_.filePath("trip"), QStringLiteral("*.*"));
    form_->listFiller().AppendPath(alone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->fileList().Count() == 3; }, 10'000));
    Convert();
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join('\n').toStdString();
    QStringList results;
    QDirIterator walk(out_.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) results << QDir(out_.path()).relativeFilePath(walk.next());
    results.sort();
    EXPECT_EQ(results, QStringList({"alone.txt", "day1/IMG_0001.txt", "day2/IMG_0001.txt"}));
    EXPECT_EQ(ReadFileBytes(out_.filePath("day2/IMG_0001.txt")), kSmallText);
}

// With "Collect Failures" no box interrupts the run: one box at its end lists every picture that
// failed, in list order, with its reason, and "Done." follows it.
TEST_F(ConversionTest, CollectedFailuresAreListedOnceAtTheEndInListOrder) {
    settings_.SaveSetting(SettingKey::CollectFailures, QStringLiteral("True"));
    const QString notes = sources_.filePath("notes.png");
    WriteFileBytes(notes, "not a picture");
    const QString missing = sources_.filePath("missing.png");
    Add({Source("first.png", kSmall), missing, notes, Source("last.png", kSmall)});
    Convert();
    EXPECT_TRUE(Reports().isEmpty());
    ASSERT_EQ(dialogs_.messages.size(), 2u) << dialogs_.messageTexts().join(" | ").toStdString();
    const MessageRequest& list = dialogs_.messages[0];
    EXPECT_EQ(list.text, QStringLiteral("2 pictures could not be converted."));
    EXPECT_EQ(list.icon, MessageIcon::Warning);
    const QStringList lines = list.details.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << list.details.toStdString();
    EXPECT_TRUE(lines[0].startsWith(missing + QStringLiteral(": "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(notes + QStringLiteral(": "))) << lines[1].toStdString();
    EXPECT_EQ(dialogs_.messages[1].text, kDoneMessage);
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"first.txt", "last.txt"}));

    // The next run without the choice reports each failure in its own box again.
    settings_.SaveSetting(SettingKey::CollectFailures, QStringLiteral("False"));
    dialogs_.messages.clear();
    Convert();
    EXPECT_EQ(Reports().size(), 2);
    EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
    for (const MessageRequest& message : dialogs_.messages) EXPECT_TRUE(message.details.isEmpty());
}

TEST_F(ConversionTest, TheBatchBarStepsThroughTheList) {
    QList<int> values;
    QObject::connect(testing::Ui(*form_).ProgressBar1, &QProgressBar::valueChanged,
                     [&values](int value) { values << value; });
    Add({Source("1.png", kSmall), Source("2.png", kSmall), Source("3.png", kSmall)});
    Convert();
    EXPECT_EQ(values, QList<int>({33, 67, 100, 0}));
}

// The wait starts from the value the bar holds (67 for the second of three), so the bar never
// goes back.
TEST_F(ConversionTest, TheBatchBarNeverGoesBackWhenTheWaitStarts) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 0.3");
    MakeForm(helper, ResizeTimings{std::chrono::milliseconds(5), 2, 4, std::chrono::seconds(60)});
    testing::Ui(*form_).Option2->click();
    QList<int> values;
    QObject::connect(testing::Ui(*form_).ProgressBar1, &QProgressBar::valueChanged,
                     [&values](int value) { values << value; });
    Add({Source("1.png", kSmall), Source("2.png", kSmall), Source("3.png", kSmall)});
    Convert();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 0);
    values.removeLast();
    QStringList shown;
    for (const int value : values) shown << QString::number(value);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << shown.join(u' ').toStdString();
    EXPECT_TRUE(values.contains(67));
    EXPECT_FALSE(values.contains(66));
}

// The run holds the busy pointer for its whole length: a folder scan that ends meanwhile does
// not free Delete and Clear.
TEST_F(ConversionTest, AScanEndingMidRunLeavesRemovalRefused) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 0.4");
    MakeForm(helper);
    testing::Ui(*form_).Option2->click();
    Add({Source("pic.png", kSmall), Source("other.png", kSmall)});
    QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
    testing::Ui(*form_).PushButton2->click();
    QTemporaryDir tree;
    WriteFileBytes(tree.filePath("found.png"), "x");
    dialogs_.textAnswers.enqueue(QStringLiteral("png"));
    dialogs_.folderAnswers.enqueue(tree.path());
    testing::Ui(*form_).PushButton3->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->listFiller().busy(); }, 5000));
    ASSERT_TRUE(form_->conversionJob().running());
    EXPECT_EQ(form_->pointerState(), PointerState::Busy);
    testing::Ui(*form_).PushButton5->click();
    testing::Ui(*form_).ListView1->SelectPosition(1);
    QTest::keyClick(testing::Ui(*form_).ListView1, Qt::Key_Delete);
    EXPECT_EQ(form_->fileList().Count(), 3);
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_EQ(form_->pointerState(), PointerState::Default);
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join("\n").toStdString();
}

// A list emptied under the run (nothing in the window can do that while the run holds the busy
// pointer, but the list is the list): one report, then the run ends.
TEST_F(ConversionTest, AListEmptiedUnderTheRunGivesOneReportAndEndsIt) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 0.2");
    MakeForm(helper);
    testing::Ui(*form_).Option2->click();
    QStringList sources;
    for (int i = 0; i < 5; ++i) sources << Source(QStringLiteral("%1.png").arg(i), kSmall);
    Add(sources);
    QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
    testing::Ui(*form_).PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WorkingCopyMade(); }));
    form_->fileList().Clear();
    ASSERT_TRUE(finished.wait(30'000));
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join("\n").toStdString();
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("The list has no entry 2 any more.")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("at line 110")));
    EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
}

// While the helper works the window is busy: a second Start, Delete and Clear do nothing.
TEST_F(ConversionTest, WhileBusyASecondStartAndRemovalsAreRefused) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 0.5");
    MakeForm(helper);
    testing::Ui(*form_).Option2->click();
    Add({Source("pic.png", kSmall), Source("other.png", kSmall)});
    QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
    testing::Ui(*form_).PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WorkingCopyMade(); }));
    ASSERT_TRUE(form_->conversionJob().running());
    EXPECT_EQ(form_->pointerState(), PointerState::Busy);
    testing::Ui(*form_).PushButton2->click();
    testing::Ui(*form_).ListView1->SelectPosition(1);
    QTest::keyClick(testing::Ui(*form_).ListView1, Qt::Key_Delete);
    testing::Ui(*form_).PushButton5->click();
    EXPECT_EQ(form_->fileList().Count(), 2);
    ASSERT_TRUE(finished.wait(30'000));
    // A second run, had it started, would finish within this time.
    EXPECT_FALSE(QTest::qWaitFor([&] { return finished.size() > 1; }, 50));
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({kDoneMessage}));
}

TEST_F(ConversionTest, ClosingTheWindowStopsTheRunAndRemovesItsFiles) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 30");
    MakeForm(helper);
    testing::Ui(*form_).Option2->click();
    Add({Source("pic.png", kSmall)});
    testing::Ui(*form_).PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WorkingCopyMade(); }));
    ASSERT_TRUE(form_->conversionJob().running());
    form_->close();
    EXPECT_EQ(EntriesOf(temp_.path()), QStringList({"slow-helper"}));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_TRUE(EntriesOf(out_.path()).isEmpty());
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

// Every process whose command line holds the text, zombies left out.
QList<qint64> ProcessesRunning(const QByteArray& text) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == ::getpid()) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray status = stat.readAll();
        const qsizetype close = status.lastIndexOf(')');
        if (close > 0 && status.size() > close + 2 && status.at(close + 2) == 'Z') continue;
        if (cmdline.readAll().contains(text)) found << pid;
    }
    return found;
}

class ReliabilityTest : public ConversionTest {
protected:
    QString FakeHelper(const char* mode, const QString& log = {}) {
        const QString script = temp_.filePath(QStringLiteral("helper-%1").arg(QLatin1String(mode)));
        QByteArray line = "exec '" GLYPHCASTER_FAKE_HELPER "' " + QByteArray(mode);
        if (!log.isEmpty()) line += " '" + QFile::encodeName(log) + "'";
        testing::WriteScript(script, line + " \"$@\"");
        return script;
    }
};

TEST_F(ReliabilityTest, BadPicturesAmongGoodOnesAreEachReportedOnceAndWriteNothing) {
    const QString good = Source("good.png", kSmall);
    const QDir bad(QStringLiteral(GLYPHCASTER_TEST_DATA "/bad"));
    QStringList list = {good};
    QStringList refused;
    for (const QString& name : bad.entryList(QDir::Files, QDir::Name)) {
        list << bad.filePath(name) << good;
        if (!name.startsWith("wide-") && !name.startsWith("tall-")) refused << bad.filePath(name);
    }
    Add(list);
    Convert();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), refused.size()) << reports.join("\n").toStdString();
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(reports.at(i).contains(refused.at(i))) << reports.at(i).toStdString();
    EXPECT_EQ(ReadFileBytes(out_.filePath("good.txt")), kSmallText);
    // The strips are valid: 100000 x 1 has no rows, 1 x 100000 has 99999 empty ones.
    EXPECT_EQ(ReadFileBytes(out_.filePath("wide-100000x1.txt")), QByteArray("\r\n"));
    EXPECT_EQ(ReadFileBytes(out_.filePath("tall-1x100000.txt")),
              QByteArray("\r\n").repeated(100000));
    EXPECT_EQ(EntriesOf(out_.path()),
              QStringList({"good.txt", "tall-1x100000.txt", "wide-100000x1.txt"}));
    EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
}

// A helper that never ends, one that leaves a spinning grandchild, one that eats memory: each is
// stopped, leaves no process behind, is reported for its picture, and the batch goes on.
TEST_F(ReliabilityTest, MisbehavingHelpersAreStoppedAndReported) {
    ResizeTimings timings;
    timings.timeLimit = std::chrono::milliseconds(800);
    for (const char* mode : {"sleep", "spawn-spin", "allocate"}) {
        dialogs_.messages.clear();
        const QString helper = FakeHelper(mode);
        MakeForm(helper, timings);
        testing::Ui(*form_).Option2->click();
        Add({Source("one.png", kSmall), Source("two.png", kSmall)});
        Convert();
        const QStringList reports = Reports();
        ASSERT_EQ(reports.size(), 2) << mode;
        for (const QString& report : reports) EXPECT_TRUE(report.contains("at line 126")) << mode;
        EXPECT_EQ(dialogs_.messages.back().text, kDoneMessage);
        EXPECT_TRUE(EntriesOf(out_.path()).isEmpty()) << mode;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return ProcessesRunning(QFile::encodeName(helper)).isEmpty() &&
                       ProcessesRunning(GLYPHCASTER_FAKE_HELPER).isEmpty();
            },
            5000))
            << mode;
    }
}

TEST_F(ReliabilityTest, HostileNamesReachTheHelperOnlyAsTheRunsOwnWorkingCopy) {
    const QString log = temp_.filePath("arguments.log");
    MakeForm(FakeHelper("record", log));
    testing::Ui(*form_).Option2->click();
    const QStringList names = {"-n.png",        "a;touch pwned.png", "$(touch pwned).png",
                               "q\"u'o`te.png", "new\nline.png",     "--resize.png"};
    QStringList sources;
    for (const QString& name : names) sources << Source(name, kSmall);
    Add(sources);
    Convert();
    EXPECT_TRUE(Reports().isEmpty()) << Reports().join("\n").toStdString();
    const QStringList calls =
        QString::fromUtf8(ReadFileBytes(log)).split("\n\n", Qt::SkipEmptyParts);
    ASSERT_EQ(calls.size(), names.size());
    for (const QString& call : calls) {
        const QStringList arguments = call.split(u'\n');
        ASSERT_EQ(arguments.size(), 4) << call.toStdString();
        EXPECT_EQ(arguments.mid(0, 3), QStringList({"-resize", "50%", "50%"}));
        EXPECT_TRUE(arguments[3].startsWith(temp_.path() + "/glyphcaster-"))
            << arguments[3].toStdString();
        EXPECT_EQ(QFileInfo(arguments[3]).fileName(), QStringLiteral("temp.png"));
    }
    EXPECT_FALSE(QFile::exists(sources_.filePath("pwned")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_EQ(EntriesOf(out_.path()).size(), names.size());
}

TEST_F(ReliabilityTest, AReadOnlyResultIsReportedAndKept) {
    WriteFileBytes(out_.filePath("pic.txt"), "an earlier result");
    QFile::setPermissions(out_.filePath("pic.txt"),
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Add({Source("pic.png", kSmall)});
    Convert();
    ASSERT_EQ(Reports().size(), 1);
    EXPECT_TRUE(Reports()[0].contains(out_.filePath("pic.txt")));
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), QByteArray("an earlier result"));
    EXPECT_EQ(EntriesOf(out_.path()), QStringList({"pic.txt"}));
}

TEST_F(ReliabilityTest, AResultNamedByALinkReplacesTheLinkNotTheFileElsewhere) {
    QTemporaryDir elsewhere;
    WriteFileBytes(elsewhere.filePath("victim.txt"), "not yours");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("victim.txt"), out_.filePath("pic.txt")));
    Add({Source("pic.png", kSmall)});
    Convert();
    EXPECT_TRUE(Reports().isEmpty());
    EXPECT_EQ(ReadFileBytes(elsewhere.filePath("victim.txt")), QByteArray("not yours"));
    EXPECT_FALSE(QFileInfo(out_.filePath("pic.txt")).isSymLink());
    EXPECT_EQ(ReadFileBytes(out_.filePath("pic.txt")), kSmallText);
}

// A full disk, on a small file system of its own (needs the right to mount one).
TEST_F(ReliabilityTest, AFullDiskIsReportedAndKeepsTheEarlierResult) {
    QTemporaryDir mountPoint;
    if (::geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=512k", "tmpfs",
                                                        mountPoint.path()}) != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    const QString target = mountPoint.filePath("big.txt");
    WriteFileBytes(target, "an earlier result");
    QImage big(1200, 1000, QImage::Format_RGB32);  // about 1.2 MB of text
    big.fill(Qt::black);
    testing::Ui(*form_).Text1->setText(mountPoint.path());
    Add({Source("big.png", big)});
    Convert();
    const QStringList reports = Reports();
    const QByteArray kept = ReadFileBytes(target);
    const QStringList left = EntriesOf(mountPoint.path());
    QProcess::execute("umount", {mountPoint.path()});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("No space left on device")))
        << reports[0].toStdString();
    EXPECT_EQ(kept, QByteArray("an earlier result"));
    EXPECT_EQ(left, QStringList({"big.txt"}));
}

TEST_F(ReliabilityTest, ThePrivateFolderIsOwnerOnlyAndGoneAfterAFailedRun) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 0.5; exit 1");
    MakeForm(helper);
    testing::Ui(*form_).Option2->click();
    Add({Source("pic.png", kSmall)});
    QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
    testing::Ui(*form_).PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return EntriesOf(temp_.path()).size() == 2; }, 5000));
    QString privateFolder;
    for (const QString& entry : EntriesOf(temp_.path()))
        if (entry.startsWith("glyphcaster-")) privateFolder = temp_.filePath(entry);
    ASSERT_FALSE(privateFolder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(privateFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_EQ(Reports().size(), 1);
    EXPECT_EQ(EntriesOf(temp_.path()), QStringList({"slow-helper"}));
}

}  // namespace
}  // namespace glyphcaster
