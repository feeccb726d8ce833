// Tests of the conversion job without a window: order, failures, ramps changed mid-run, stopping.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <map>

#include "convert/conversionjob.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::MakePicture;
using testing::ReadFileBytes;
using testing::UnnamedFilesIn;
using testing::WriteFileBytes;

const QImage kSmall = testing::SmallPicture();
const QByteArray kSmallText = testing::kSmallPictureText;

// Drives a job through its boundary only: a list of texts, options as a value, and a log of what
// it tells, in the order it tells it.
class ConversionJobTest : public ::testing::TestWithParam<int> {
protected:
    ConversionJobTest() {
        options_.ramp = QStringLiteral(" .:+H#W@");
        options_.output = OutputChoice::Folder;
        options_.outputFolder = out_.path();
    }

    std::unique_ptr<ConversionJob> MakeJob(const QString& helper = {}) {
        JobSettings settings;
        settings.helperPath = helper.isEmpty()
                                  ? QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize")
                                  : helper;
        settings.temporaryRoot = temp_.path();
        settings.picturesInFlight = GetParam();
        settings.timings = timings_;
        settings.convertsNamesWithoutExtension = convertsNamesWithoutExtension_;
        auto job = std::make_unique<ConversionJob>(
            ItemSource{[this] { return int(items_.size()); },
                       [this](int position) -> std::optional<QString> {
                           if (position < 1 || position > items_.size()) return std::nullopt;
                           return items_.at(position - 1);
                       }},
            [this] { return options_; }, settings);
        Record(*job);
        return job;
    }

    void Record(ConversionJob& job) {
        QObject::connect(&job, &ConversionJob::busyChanged,
                         [this](bool busy) { log_ << (busy ? "busy on" : "busy off"); });
        QObject::connect(&job, &ConversionJob::batchProgress,
                         [this](int value, const QString& caption) {
                             log_ << QStringLiteral("bar %1 %2").arg(value).arg(caption);
                         });
        QObject::connect(&job, &ConversionJob::failed, [this](const JobFailure& failure) {
            log_ << QStringLiteral("failed %1 %2").arg(failure.label).arg(Name(failure.source));
            failures_ << failure;
        });
        QObject::connect(&job, &ConversionJob::written,
                         [this](const QString& source, const QString& path) {
                             log_ << QStringLiteral("written %1 %2").arg(Name(source), Name(path));
                         });
        QObject::connect(&job, &ConversionJob::message,
                         [this](const QString& text) { log_ << "message " + text; });
        QObject::connect(&job, &ConversionJob::finished, [this] { log_ << "finished"; });
        QObject::connect(&job, &ConversionJob::rendered, [this](const ColouredText& coloured) {
            if (!coloured.picture.isNull()) rendered_ << coloured.text;
        });
    }

    static QString Name(const QString& path) { return QFileInfo(path).fileName(); }

    // A resize helper running these shell lines, with GATE the gate file's path, then ending well.
    QString GatedHelper(const QString& gate, const char* lines) {
        const QString helper = temp_.filePath("gated-helper");
        testing::WriteScript(helper, "GATE='" + gate.toUtf8() + "'\n" + lines + "\nexit 0");
        return helper;
    }

    // Runs whenever the turn of the picture of this name begins (its bar is shown).
    static void AtTheTurnOf(ConversionJob& job, const QString& name, std::function<void()> then) {
        QObject::connect(&job, &ConversionJob::batchProgress,
                         [name, then](int, const QString& caption) {
                             if (caption == QStringLiteral("Processing: ") + name) then();
                         });
    }

    bool convertsNamesWithoutExtension_ = false;

    void Run(ConversionJob& job) {
        QSignalSpy finished(&job, &ConversionJob::finished);
        job.Start();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30'000));
        }
        // Nothing may follow "finished".
        const qsizetype told = log_.size();
        EXPECT_FALSE(QTest::qWaitFor([&] { return log_.size() != told; }, 20));
    }

    // A JPEG, so a helper script can tell it from the PNGs by its working copy's name.
    QString GreyJpeg(const QString& name) {
        QImage photo(8, 6, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        const QString path = sources_.filePath(name);
        EXPECT_TRUE(photo.save(path, "JPEG"));
        return path;
    }

    QString Source(const QString& name, const QImage& picture) {
        const QString path = sources_.filePath(name);
        testing::SavePng(picture, path);
        return path;
    }

    QTemporaryDir temp_, sources_, out_;
    ResizeTimings timings_;
    QStringList items_;
    ConversionOptions options_;
    QStringList log_;
    QList<JobFailure> failures_;
    QList<QByteArray> rendered_;
};

INSTANTIATE_TEST_SUITE_P(PicturesInFlight, ConversionJobTest, ::testing::Values(1, 2, 4));

// What only a run that prepares or writes pictures ahead of their turn can meet: with one picture
// in flight, pictures are prepared and written strictly one after another.
class ConversionJobAheadTest : public ConversionJobTest {};

INSTANTIATE_TEST_SUITE_P(PicturesInFlight, ConversionJobAheadTest, ::testing::Values(2, 4));

// Every picture has its turn in list order: its bar, then its report; its result is told once it
// is in place, with its group, which may be after the next picture's bar, but always before any
// later picture's word. One run holds the busy pointer once; "Done." and "finished" come last.
// However many pictures are prepared at once, what the job tells is the same.
TEST_P(ConversionJobTest, AMixedBatchIsToldInListOrder) {
    const QString notes = sources_.filePath("notes.png");
    WriteFileBytes(notes, "plain words, not a picture");
    QDir(out_.path()).mkdir("taken.txt");  // the result's name is a folder: it cannot be written
    const QString helper = temp_.filePath("failing-helper");
    testing::WriteScript(helper, "echo 'out of paper' >&2; exit 1");
    items_ = {Source("good.png", kSmall), sources_.filePath("missing.png"), notes,
              Source("taken.png", kSmall), Source("reduced.png", kSmall)};
    auto job = MakeJob(helper);
    // The last picture is to be halved: the size choice changes when its turn comes.
    QObject::connect(job.get(), &ConversionJob::batchProgress, [this](int, const QString& caption) {
        if (caption == QLatin1String("Processing: reduced.png"))
            options_.reduction = Reduction::Half;
    });
    Run(*job);
    EXPECT_EQ(log_, QStringList({"busy on", "bar 20 Processing: good.png",
                                 "bar 40 Processing: missing.png", "written good.png good.txt",
                                 "failed 128 missing.png", "bar 60 Processing: notes.png",
                                 "failed 128 notes.png", "bar 80 Processing: taken.png",
                                 "failed 138 taken.png", "bar 100 Processing: reduced.png",
                                 "bar 100 Processing: reduced.png",  // the wait's caption put back
                                 "failed 126 reduced.png", "busy off", "bar 0 Progress Bar",
                                 "message Done.", "finished"}));
    ASSERT_EQ(failures_.size(), 4);
    EXPECT_EQ(failures_[0].reason, QStringLiteral("No such file or directory"));
    EXPECT_EQ(
        failures_[0].description,
        QStringLiteral("Cannot load the picture \"%1\": No such file or directory").arg(items_[1]));
    EXPECT_TRUE(failures_[2].description.contains(out_.filePath("taken.txt")));
    EXPECT_EQ(failures_[3].reason, QStringLiteral("out of paper"));
    EXPECT_EQ(rendered_, QList<QByteArray>({kSmallText, kSmallText}));
    EXPECT_EQ(ReadFileBytes(out_.filePath("good.txt")), kSmallText);
    EXPECT_TRUE(testing::EntriesOf(temp_.path()).contains("failing-helper"));
    EXPECT_EQ(testing::EntriesOf(temp_.path()).size(), 1) << "the private folder is gone";
}

// The choices are read at the moments the run reads them: a folder or a ramp changed after one
// picture applies to the next, even when the next was prepared ahead with the old ramp.
TEST_P(ConversionJobTest, ChoicesChangedMidRunApplyFromTheNextPicture) {
    QTemporaryDir elsewhere;
    items_ = {Source("first.png", kSmall), Source("second.png", kSmall)};
    auto job = MakeJob();
    AtTheTurnOf(*job, "second.png", [&] {
        options_.outputFolder = elsewhere.path();
        options_.ramp = QStringLiteral(" #");
    });
    Run(*job);
    EXPECT_EQ(ReadFileBytes(out_.filePath("first.txt")), kSmallText);
    EXPECT_EQ(ReadFileBytes(elsewhere.filePath("second.txt")), QByteArray("# \r\n #\r\n\r\n"));
    EXPECT_FALSE(QFile::exists(out_.filePath("second.txt")));
}

// The per-picture bar ends at 100 when its picture is drawn, also for a wide picture of few rows,
// and goes back to 0 when the run ends.
TEST_P(ConversionJobTest, ThePictureBarEndsAt100ForAWideShortPicture) {
    items_ = {Source("wide.png", MakePicture(3000, 3, {{1, 1, qRgb(0, 0, 0)}}))};
    auto job = MakeJob();
    QList<int> values;
    QObject::connect(job.get(), &ConversionJob::pictureProgress,
                     [&values](int value) { values << value; });
    Run(*job);
    ASSERT_GE(values.size(), 2);
    EXPECT_EQ(values.at(values.size() - 2), 100);
    EXPECT_EQ(values.last(), 0);
    EXPECT_TRUE(QFile::exists(out_.filePath("wide.txt")));
}

// "Start Converting" pressed again while a run is on changes nothing: one run, each picture once.
TEST_P(ConversionJobTest, AStartWhileRunningIsIgnored) {
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall)};
    auto job = MakeJob();
    QObject::connect(job.get(), &ConversionJob::written, [&job] { job->Start(); });
    job->Start();
    Run(*job);
    EXPECT_EQ(log_.count("busy on"), 1) << log_.join('\n').toStdString();
    EXPECT_EQ(log_.count("finished"), 1) << log_.join('\n').toStdString();
    EXPECT_EQ(log_.count("written a.png a.txt"), 1);
    EXPECT_EQ(log_.count("written b.png b.txt"), 1);
}

// A picture the resize helper cannot read is no picture: reported where loading reports, with
// the helper's own reason, and the run goes on.
TEST_P(ConversionJobTest, APictureTheHelperCannotReadIsALoadFailure) {
    const QString helper = temp_.filePath("refusing-helper");
    testing::WriteScript(helper, "echo 'not a picture it knows' >&2; exit 3");
    items_ = {Source("odd.png", kSmall), Source("next.png", kSmall)};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(helper);
    Run(*job);
    ASSERT_EQ(failures_.size(), 2);
    EXPECT_EQ(failures_[0].label, 128);
    EXPECT_EQ(failures_[0].reason, QStringLiteral("not a picture it knows"));
    EXPECT_EQ(
        failures_[0].description,
        QStringLiteral("Cannot load the picture \"%1\": not a picture it knows").arg(items_[0]));
    EXPECT_EQ(failures_[1].source, items_[1]);
    EXPECT_EQ(log_.count("finished"), 1);
}

// Stop (Esc) while the first picture is written: the run ends once it is in place, the next
// picture (being prepared) leaves nothing, the bars go back as at a run's end and the message
// counts what was done instead of "Done.".
TEST_P(ConversionJobTest, StopEndsTheRunAfterThePictureWritten) {
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall), Source("c.png", kSmall)};
    options_.reduction = Reduction::Half;  // working copies in the private folder
    auto job = MakeJob();
    // Its art is shown just before its result is written.
    const QMetaObject::Connection stop =
        QObject::connect(job.get(), &ConversionJob::rendered, [&job](const ColouredText& art) {
            if (!art.picture.isNull()) job->Stop();
        });
    Run(*job);
    EXPECT_EQ(log_, QStringList({"busy on", "bar 33 Processing: a.png",
                                 "bar 33 Processing: a.png",  // the wait's caption put back
                                 "written a.png a.txt", "busy off", "bar 0 Progress Bar",
                                 "message Stopped after 1 of 3 pictures.", "finished"}));
    EXPECT_EQ(testing::EntriesOf(out_.path()), QStringList({"a.txt"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::EntriesOf(temp_.path()).isEmpty(); }, 5000))
        << "the private folder is gone";
    EXPECT_FALSE(job->running());
    QObject::disconnect(stop);
    log_.clear();
    Run(*job);  // the next run is whole again
    EXPECT_EQ(log_.count("message Done."), 1);
}

// Neither output choice made (a state the settings file can hold): results go beside the source.
TEST_P(ConversionJobTest, WithNeitherOutputChoiceResultsGoBesideTheSource) {
    items_ = {Source("pic.png", kSmall)};
    options_.output = OutputChoice::Neither;
    auto job = MakeJob();
    Run(*job);
    EXPECT_EQ(ReadFileBytes(sources_.filePath("pic.txt")), kSmallText);
    EXPECT_EQ(testing::EntriesOf(out_.path()), QStringList());
}

// The checks before a run show their message and end it: nothing else is told.
TEST_P(ConversionJobTest, ChecksBeforeTheRunEndItWithTheirMessage) {
    const struct {
        const char* folder;
        OutputChoice output;
        const char* ramp;
        bool empty;
        const char* message;
        int width = 0;
    } cases[] = {
        {"", OutputChoice::Folder, " #", true, "No files added."},
        {"/no/such/folder", OutputChoice::Folder, " #", false,
         "Folder does not exist. Please select another folder."},
        {"", OutputChoice::Folder, "", false,
         "The character ramp is empty. Please pick or type the characters to draw with."},
        // A stored width past the widest made: said once, not a failure for every picture.
        {"", OutputChoice::Folder, " #", false,
         "The Text Width is too wide: a width of 100000 characters is more than the 5000 this "
         "program makes.",
         100'000},
    };
    for (const auto& c : cases) {
        log_.clear();
        items_ = c.empty ? QStringList()
                         : QStringList({Source("pic.png", kSmall), Source("other.png", kSmall)});
        options_.outputFolder = *c.folder ? QString::fromLatin1(c.folder) : out_.path();
        options_.output = c.output;
        options_.ramp = QString::fromLatin1(c.ramp);
        options_.width = c.width;
        auto job = MakeJob();
        Run(*job);
        EXPECT_EQ(log_, QStringList({QStringLiteral("message ") + c.message, "finished"}));
        EXPECT_FALSE(job->running());
    }
}

// A run whose private folder cannot be made reports it once and ends with "Done.": it never had a
// turn, so the busy pointer is never taken (and a desktop notice never tells of it).
TEST_P(ConversionJobTest, ARunThatCannotMakeItsFolderNeverHoldsTheBusyPointer) {
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall)};
    temp_.remove();  // the temporary root is gone
    auto job = MakeJob();
    Run(*job);
    ASSERT_EQ(failures_.size(), 1);
    EXPECT_EQ(failures_[0].label, 106);
    EXPECT_TRUE(failures_[0].description.startsWith("Cannot make a temporary folder in "));
    EXPECT_EQ(log_, QStringList({"failed 106 ", "bar 0 Progress Bar", "message Done.", "finished"}))
        << log_.join('\n').toStdString();
}

// Stop while a result is still being written (the writer held at a gate): that write completes,
// then the run ends; the count says how many pictures' results were written, not which picture's
// turn had come.
TEST_P(ConversionJobTest, StopWhileAResultIsWrittenLetsItComplete) {
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall), Source("c.png", kSmall)};
    QSemaphore entered, gate;
    JobSettings settings;
    settings.helperPath = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize");
    settings.temporaryRoot = temp_.path();
    settings.picturesInFlight = GetParam();
    settings.writeResult = [&](const BytesInPieces& result, const ResultPlace& place) {
        entered.release();
        gate.acquire();
        WriteFileInPieces(result, place);
    };
    ConversionJob job(
        ItemSource{
            [this] { return int(items_.size()); },
            [this](int position) -> std::optional<QString> { return items_.value(position - 1); }},
        [this] { return options_; }, settings);
    Record(job);
    QSignalSpy finished(&job, &ConversionJob::finished);
    job.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.available() == 1; }, 10'000));
    job.Stop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(log_.contains("finished")) << "the run ended before its write was complete";
    gate.release(3);
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_EQ(ReadFileBytes(out_.filePath("a.txt")), kSmallText);
    EXPECT_EQ(testing::EntriesOf(out_.path()), QStringList({"a.txt"}));
    EXPECT_TRUE(log_.contains("message Stopped after 1 of 3 pictures."))
        << log_.join('\n').toStdString();
}

// Stop while the second picture is prepared in its turn (its reduction held at a gate): one
// result was written, so one of three, though the second picture's turn had come.
TEST_P(ConversionJobTest, StoppedAfterCountsTheResultsWritten) {
    const QString gate = temp_.filePath("gate"), helper = temp_.filePath("gated-helper");
    testing::WriteScript(helper, QStringLiteral("case \"$4\" in *.jpg) while [ ! -e '%1' ]; "
                                                "do sleep 0.01; done;; esac\nexit 0")
                                     .arg(gate)
                                     .toUtf8());
    items_ = {Source("a.png", kSmall), GreyJpeg("b.jpg"), Source("c.png", kSmall)};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(helper);
    QObject::connect(job.get(), &ConversionJob::batchProgress, [&](int, const QString& caption) {
        if (caption.startsWith(QLatin1String("Processing: b.jpg"))) job->Stop();
    });
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    const bool ended = finished.wait(10'000);
    WriteFileBytes(gate, "open");
    ASSERT_TRUE(ended);
    EXPECT_TRUE(log_.contains("message Stopped after 1 of 3 pictures."))
        << log_.join('\n').toStdString();
}

// A report handled by a slot that runs a nested event loop, as a real box does: meanwhile the
// job starts nothing new, so there is never a second report on top of the first, and what
// finished meanwhile is told after it, in order.
TEST_P(ConversionJobTest, ReportsAreToldOneAtATimeWhileTheirSlotSpins) {
    for (const char* taken : {"b.txt", "c.txt", "d.txt"}) QDir(out_.path()).mkdir(taken);
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall), Source("c.png", kSmall),
              Source("d.png", kSmall), Source("e.png", kSmall)};
    auto job = MakeJob();
    int open = 0, mostOpen = 0;
    auto spin = [&] {
        mostOpen = std::max(mostOpen, ++open);
        QEventLoop box;
        QTimer::singleShot(80, &box, &QEventLoop::quit);
        box.exec();
        --open;
    };
    QObject::connect(job.get(), &ConversionJob::failed, spin);
    QObject::connect(job.get(), &ConversionJob::message, spin);
    Run(*job);
    EXPECT_EQ(mostOpen, 1);
    QStringList told;
    for (const QString& entry : log_)
        if (!entry.startsWith("bar ") && !entry.startsWith("busy ")) told << entry;
    EXPECT_EQ(told, QStringList({"written a.png a.txt", "failed 138 b.png", "failed 138 c.png",
                                 "failed 138 d.png", "written e.png e.txt", "message Done.",
                                 "finished"}));
}

// A working copy is named "temp." and the extension of the picture's name, "temp" for a name
// without one, whatever dots its folders have. Where such names are converted (the command
// line's way), pictures named README, .hidden or photo are copied and reduced by the helper as any
// other; otherwise (the window's) each fails at its load, told once, with no copy made and
// nothing written for it, while the picture with an extension is converted all the same.
TEST_P(ConversionJobTest, APictureNamedWithoutAnExtensionConvertsOnlyWhereTheJobTakesSuchNames) {
    struct Case {
        bool convertsThem;
        QStringList told;
        QList<QByteArray> copies;
        QStringList results;
    };
    const QList<Case> cases = {
        {true,
         {"written README .txt", "written .hidden .txt (2)", "written photo .txt (3)",
          "written x.png x.txt"},
         {"temp", "temp", "temp", "temp.png"},
         {".txt", ".txt (2)", ".txt (3)", "x.txt"}},
        {false,
         {"failed 128 README", "failed 128 .hidden", "failed 128 photo", "written x.png x.txt"},
         {"temp.png"},
         {"x.txt"}},
    };
    QDir(sources_.path()).mkpath("noext");
    QDir(sources_.path()).mkpath("holiday.2024");
    QImage dark(6, 4, QImage::Format_RGB32);
    dark.fill(Qt::black);
    for (const char* name :
         {"noext/README", "noext/.hidden", "holiday.2024/photo", "holiday.2024/x.png"})
        testing::SavePng(dark, sources_.filePath(name));
    items_ = {sources_.filePath("noext/README"), sources_.filePath("noext/.hidden"),
              sources_.filePath("holiday.2024/photo"), sources_.filePath("holiday.2024/x.png")};
    options_.reduction = Reduction::Half;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convertsThem ? "converted" : "failed at the load");
        const QString log = temp_.filePath("copies.log");
        QFile::remove(log);
        for (const QString& old : QDir(out_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(out_.filePath(old));
        log_.clear();
        failures_.clear();
        const QString helper = temp_.filePath("noting-helper");
        testing::WriteScript(
            helper, QStringLiteral("echo \"${4##*/}\" >> '%1'\nexec '%2' \"$@\"")
                        .arg(log, QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize"))
                        .toUtf8());
        convertsNamesWithoutExtension_ = c.convertsThem;
        auto job = MakeJob(helper);
        Run(*job);
        EXPECT_EQ(log_.filter(QRegularExpression("^(failed|written)")), c.told)
            << log_.join('\n').toStdString();
        // Copies are reduced side by side, in any order.
        QList<QByteArray> copies = ReadFileBytes(log).trimmed().split('\n');
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(copies, c.copies);
        QStringList results = QDir(out_.path()).entryList(QDir::Files | QDir::Hidden);
        results.sort();
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(ReadFileBytes(out_.filePath("x.txt")), "@@\r\n\r\n");
        for (const JobFailure& failure : failures_)
            EXPECT_EQ(failure.reason,
                      "its file name has no extension, so no working copy of it was made");
    }
}

// A result never replaces its own picture, as the window's folder scan of "*" lists a PNG named
// "notes.txt" beside which its result would go: that picture fails with the reason and its file
// stays as it was; the others are written.
TEST_P(ConversionJobTest, AResultNeverReplacesItsOwnPicture) {
    options_.output = OutputChoice::BesideSource;
    items_ = {Source("a.png", kSmall), Source("notes.txt", kSmall), Source("c.png", kSmall)};
    const QByteArray picture = ReadFileBytes(items_[1]);
    auto job = MakeJob();
    Run(*job);
    EXPECT_EQ(log_.filter(QRegularExpression("^(failed|written)")),
              QStringList({"written a.png a.txt", QStringLiteral("failed %1 notes.txt").arg(kWrite),
                           "written c.png c.txt"}));
    ASSERT_EQ(failures_.size(), 1);
    EXPECT_EQ(failures_[0].reason,
              QStringLiteral("Cannot write \"%1\": that is the picture itself, and a result never "
                             "replaces its picture")
                  .arg(items_[1]));
    EXPECT_EQ(ReadFileBytes(items_[1]), picture);
}

// The window's run keeps every other picture too: a.png's result would be a.txt, a picture later
// in the list, so it takes the next free name; a.txt then fails as its own result, unchanged.
TEST_P(ConversionJobTest, AResultNeverReplacesAPictureLaterInTheList) {
    options_.output = OutputChoice::BesideSource;
    items_ = {Source("a.png", kSmall), Source("a.txt", kSmall)};
    const QByteArray picture = ReadFileBytes(items_[1]);
    auto job = MakeJob();
    Run(*job);
    EXPECT_EQ(
        log_.filter(QRegularExpression("^(failed|written)")),
        QStringList({"written a.png a (2).txt", QStringLiteral("failed %1 a.txt").arg(kWrite)}));
    EXPECT_EQ(ReadFileBytes(items_[1]), picture);
    EXPECT_EQ(ReadFileBytes(sources_.filePath("a (2).txt")), kSmallText);
}

// A picture written over between its reading and its result's writing (here as soon as it is
// drawn, before its result is written: the drawing is the gate) is read again, and its result
// holds the new picture's art; one that changes at every reading fails with the reason, and no
// result is written for it.
TEST_P(ConversionJobTest, APictureChangedBeforeItsResultIsWrittenIsReadAgain) {
    QImage dark(3, 2, QImage::Format_RGB32), light(3, 2, QImage::Format_RGB32);
    dark.fill(Qt::black);
    light.fill(Qt::white);
    options_.ramp = QStringLiteral(" #");
    const struct {
        const char* name;
        int changes;
        const char* told;
        QByteArray art;  // empty: none written
    } cases[] = {
        {"once.png", 1, "written once.png once.txt", "  \r\n\r\n"},
        {"always.png", 1000, "failed %1 always.png", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        items_ = {Source(c.name, dark)};
        auto job = MakeJob();
        int changes = 0;
        QObject::connect(job.get(), &ConversionJob::rendered, [&](const ColouredText& drawn) {
            if (drawn.picture.isNull() || changes >= c.changes) return;
            ++changes;
            testing::SavePng(changes % 2 ? light : dark, items_[0]);
            QFile file(items_[0]);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + changes),
                                         QFileDevice::FileModificationTime));
        });
        Run(*job);
        EXPECT_EQ(log_.filter(QRegularExpression("^(failed|written)")),
                  QStringList({QString::fromLatin1(c.told).arg(kLoad)}));
        const QString result = out_.filePath(QFileInfo(items_[0]).completeBaseName() + ".txt");
        if (c.art.isEmpty()) {
            EXPECT_FALSE(QFile::exists(result));
        } else {
            EXPECT_EQ(ReadFileBytes(result), c.art);
        }
    }
}

// Bytes this process has read so far, as the system counts them.
qint64 BytesReadByThisProcess() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The window's run copies each picture before reading it: a large file that is no picture (a
// sparse 1 GB video named .jpg) fails by its start, without being copied, and the next converts.
TEST_P(ConversionJobTest, ALargeFileThatIsNoPictureIsNeverCopied) {
    const QString video = sources_.filePath("video.jpg");
    WriteFileBytes(video, QByteArray("\0\0\0\x20"
                                     "ftypisom",
                                     12));
    QFile file(video);
    ASSERT_TRUE(file.resize(qint64(1) << 30));
    items_ = {video, Source("next.png", kSmall)};
    auto job = MakeJob();
    const qint64 before = BytesReadByThisProcess();
    ASSERT_GE(before, 0);
    Run(*job);
    EXPECT_LT(BytesReadByThisProcess() - before, 64 << 20);
    EXPECT_EQ(log_.filter(QRegularExpression("^(failed|written)")),
              QStringList(
                  {QStringLiteral("failed %1 video.jpg").arg(kLoad), "written next.png next.txt"}));
}

// Abort ends a run at once: nothing more is told, no temporary file stays.
TEST_P(ConversionJobTest, AbortTellsNothingMoreAndLeavesNothingBehind) {
    const QString helper = temp_.filePath("slow-helper");
    testing::WriteScript(helper, "sleep 30");
    options_.reduction = Reduction::Half;
    items_ = {Source("a.png", kSmall), Source("b.png", kSmall)};
    auto job = MakeJob(helper);
    job->Start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QDirIterator copies(temp_.path(), {QStringLiteral("temp.png")}, QDir::Files,
                                QDirIterator::Subdirectories);
            return copies.hasNext();
        },
        5000));
    const int told = int(log_.size());
    job->Abort();
    // Anything the job still told would come within this time.
    EXPECT_FALSE(QTest::qWaitFor([&] { return log_.size() != told; }, 200))
        << log_.join("\n").toStdString();
    EXPECT_FALSE(job->running());
    // The private folder goes once the work still on its way has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testing::EntriesOf(temp_.path()) == QStringList({"slow-helper"}); }, 5000))
        << testing::EntriesOf(temp_.path()).join(", ").toStdString();
}

// Results of one run never replace each other, also where names differ only in letter case (as
// on a FAT stick, where they are one file); a later run starts its claims afresh.
TEST_P(ConversionJobTest, SameNamesInARunAreNumberedWhateverTheirLetterCase) {
    for (const char* folder : {"a", "b", "c"}) QDir(sources_.path()).mkdir(folder);
    items_ = {Source("a/photo.png", kSmall), Source("b/Photo.png", kSmall),
              Source("c/photo.png", kSmall)};
    auto job = MakeJob();
    Run(*job);
    QStringList written;
    for (const QString& entry : log_)
        if (entry.startsWith("written ")) written << entry;
    EXPECT_EQ(written,
              QStringList({"written photo.png photo.txt", "written Photo.png Photo (2).txt",
                           "written photo.png photo (3).txt"}));
    log_.clear();
    items_ = {items_.at(2)};
    Run(*job);
    EXPECT_TRUE(log_.contains("written photo.png photo.txt")) << log_.join('\n').toStdString();
}

// A result waits for its group no longer than the group's time: while the next picture is slow to
// come (its reduction waits on a gate), the first is put in place and told.
TEST_P(ConversionJobTest, AResultIsPutInPlaceWhileTheNextPictureIsSlow) {
    const QString gate = temp_.filePath("gate");
    const QString helper = GatedHelper(
        gate, "case \"$4\" in *.jpg) while [ ! -e \"$GATE\" ]; do sleep 0.01; done;; esac");
    items_ = {Source("first.png", kSmall), GreyJpeg("slow.jpg")};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(helper);
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    const bool toldWhileWaiting =
        QTest::qWaitFor([&] { return log_.contains("written first.png first.txt"); }, 20'000);
    const QByteArray placed = ReadFileBytes(out_.filePath("first.txt"));
    const bool slowOneStillWaits = !log_.contains("written slow.jpg slow.txt");
    WriteFileBytes(gate, "open");
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_TRUE(toldWhileWaiting) << log_.join('\n').toStdString();
    EXPECT_TRUE(slowOneStillWaits);
    EXPECT_EQ(placed, kSmallText);
    EXPECT_TRUE(log_.contains("written slow.jpg slow.txt"));
}

// A picture prepared again (the size choice changed before its turn) while its first preparation
// may still run gets a working copy of its own: the first one's clean-up can never remove it.
TEST_P(ConversionJobTest, APicturePreparedAgainHasAWorkingCopyOfItsOwn) {
    const QString log = temp_.filePath("helper.log");
    const QString helper = temp_.filePath("recording-helper");
    // The first picture's wait lasts until the second one's first preparation reached the helper
    // (when there is one ahead), so that the change below finds it prepared.
    testing::WriteScript(helper, QStringLiteral("echo \"$4\" >> '%1'\n"
                                                "case \"$4\" in *.jpg) [ %2 -gt 1 ] && "
                                                "while [ $(wc -l < '%1') -lt 2 ]; do sleep 0.01; "
                                                "done;; esac\nexit 0")
                                     .arg(log)
                                     .arg(GetParam())
                                     .toUtf8());
    items_ = {GreyJpeg("first.jpg"), Source("second.png", kSmall)};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(helper);
    AtTheTurnOf(*job, "second.png", [this] { options_.reduction = Reduction::Quarter; });
    Run(*job);
    EXPECT_EQ(failures_.size(), 0);
    EXPECT_EQ(ReadFileBytes(out_.filePath("second.txt")), kSmallText);
    const QList<QByteArray> copies = ReadFileBytes(log).trimmed().split('\n');
    ASSERT_EQ(copies.size(), GetParam() > 1 ? 3 : 2) << ReadFileBytes(log).toStdString();
    EXPECT_EQ(QSet<QByteArray>(copies.begin(), copies.end()).size(), copies.size())
        << "every preparation copies to a path of its own";
}

// The ramp box emptied while the next picture was drawn ahead and filled again before its turn:
// that picture is drawn under the ramp of its turn, not reported for the empty one.
TEST_P(ConversionJobTest, AFailureFoundAheadIsCheckedAgainAtThePicturesTurn) {
    items_ = {Source("first.png", kSmall), Source("second.png", kSmall)};
    auto job = MakeJob();
    QObject::connect(job.get(), &ConversionJob::batchProgress, [this](int, const QString& caption) {
        if (caption == QLatin1String("Processing: first.png")) options_.ramp.clear();
    });
    QObject::connect(job.get(), &ConversionJob::failed,
                     [this] { options_.ramp = QStringLiteral(" #"); });
    Run(*job);
    ASSERT_EQ(failures_.size(), 1);
    EXPECT_TRUE(failures_[0].source.endsWith(QLatin1String("first.png")));
    EXPECT_EQ(failures_[0].reason, QStringLiteral("The character ramp is empty."));
    EXPECT_EQ(ReadFileBytes(out_.filePath("second.txt")), QByteArray("# \r\n #\r\n\r\n"));
}

// The wait for a reduction that began ahead of its picture's turn counts from that turn: its
// first caption says 0, and each count is shown once, in order.
TEST_P(ConversionJobTest, AWaitThatBeganAheadCountsFromItsTurn) {
    const QString gate = temp_.filePath("gate");
    // The first picture's wait is slowed so the second one's, begun ahead, polls meanwhile.
    const QString helper =
        GatedHelper(gate,
                    "case \"$4\" in *.jpg) sleep 0.3;; *) while [ ! -e \"$GATE\" "
                    "]; do sleep 0.01; done;; esac");
    timings_.poll = std::chrono::milliseconds(10);
    timings_.quietPolls = 1;
    timings_.barEveryPolls = 1000;
    items_ = {GreyJpeg("first.jpg"), Source("second.png", kSmall)};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(helper);
    QStringList counts;
    QObject::connect(job.get(), &ConversionJob::batchProgress, [&](int, const QString& caption) {
        const QString prefix = QStringLiteral("Processing: second.png, Please wait.. ");
        if (!caption.startsWith(prefix)) return;
        counts << caption.mid(prefix.size());
        if (counts.size() == 3) WriteFileBytes(gate, "open");
    });
    Run(*job);
    EXPECT_EQ(failures_.size(), 0);
    ASSERT_GE(counts.size(), 3);
    for (int i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], QString::number(i));
}

bool HoldsAnUnnamedFileIn(const QString& folder) {
    return UnnamedFilesIn(folder) > 0;
}

// A result written ahead of its turn is put in place only if the choices of its turn give the
// same file: a format or a folder chosen while it waited gives the result of the new choice, and
// nothing under the first name or in the first folder.
TEST_P(ConversionJobAheadTest, AResultWrittenAheadFollowsChoicesChangedBeforeItsTurn) {
    QTemporaryDir other;
    struct Case {
        const char* change;
        std::function<void(ConversionOptions&)> apply;
        QString expected;  // the second picture's result
    };
    const Case cases[] = {
        {"format", [](ConversionOptions& o) { o.format = OutputFormat::Html; },
         out_.filePath("second.html")},
        {"folder", [&](ConversionOptions& o) { o.outputFolder = other.path(); },
         other.filePath("second.txt")},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.change);
        const QString gate = temp_.filePath(QStringLiteral("gate-") + change.change);
        const QString helper = temp_.filePath(QStringLiteral("helper-") + change.change);
        // The first picture's reduction lasts until the test opens the gate.
        testing::WriteScript(helper, QStringLiteral("case \"$4\" in *.jpg) while [ ! -e '%1' ]; "
                                                    "do sleep 0.01; done;; esac\nexit 0")
                                         .arg(gate)
                                         .toUtf8());
        options_.format = OutputFormat::Text;
        options_.outputFolder = out_.path();
        options_.reduction = Reduction::Half;
        items_ = {GreyJpeg("first.jpg"), Source("second.png", kSmall)};
        failures_.clear();
        auto job = MakeJob(helper);
        QSignalSpy finished(job.get(), &ConversionJob::finished);
        job->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return HoldsAnUnnamedFileIn(out_.path()); }, 10000));
        change.apply(options_);
        WriteFileBytes(gate, "open");
        ASSERT_TRUE(finished.wait(10'000));
        EXPECT_EQ(failures_.size(), 0);
        EXPECT_TRUE(QFileInfo::exists(change.expected));
        if (change.expected.endsWith(QLatin1String(".html")))
            EXPECT_TRUE(ReadFileBytes(change.expected).startsWith("<!DOCTYPE html>"));
        else
            EXPECT_EQ(ReadFileBytes(change.expected), kSmallText);
        EXPECT_FALSE(QFileInfo::exists(out_.filePath("second.txt")));
        EXPECT_FALSE(HoldsAnUnnamedFileIn(out_.path()));
        QDir(out_.path()).removeRecursively();
        QDir().mkpath(out_.path());
    }
}

// The list reordered while pictures wait ahead of their turn (a, b, c; b and c swapped by a drag
// in a's turn, once b, and with four in flight c too, were prepared): each turn converts the
// entry the list holds then, each once, and tells it in its own turn.
TEST_P(ConversionJobAheadTest, EachTurnConvertsTheEntryTheListHoldsThen) {
    const QString gate = temp_.filePath("gate"), log = temp_.filePath("helper.log");
    // Every reduction is noted; a's (a JPEG) waits for the gate.
    const QByteArray lines =
        "echo \"$4\" >> '" + log.toUtf8() +
        "'\ncase \"$4\" in *.jpg) while [ ! -e \"$GATE\" ]; do sleep 0.01; done;; esac";
    const QImage other = MakePicture(3, 3, {{2, 2, qRgb(0, 0, 0)}});
    items_ = {GreyJpeg("a.jpg"), Source("b.png", kSmall), Source("c.png", other)};
    options_.reduction = Reduction::Half;
    auto job = MakeJob(GatedHelper(gate, lines.constData()));
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    const int aheadOfA = qMin(GetParam() - 1, 2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ReadFileBytes(log).count("temp.png") == aheadOfA; }, 10'000));
    items_.swapItemsAt(1, 2);
    WriteFileBytes(gate, "open");
    ASSERT_TRUE(finished.wait(10'000));
    QStringList written;
    for (const QString& entry : std::as_const(log_))
        if (entry.startsWith("written ")) written << entry;
    EXPECT_EQ(written,
              QStringList({"written a.jpg a.txt", "written c.png c.txt", "written b.png b.txt"}));
    EXPECT_EQ(ReadFileBytes(out_.filePath("c.txt")), QByteArray("  \r\n @\r\n\r\n"));
    EXPECT_EQ(ReadFileBytes(out_.filePath("b.txt")), kSmallText);
}

// On a nearly full disk, list order still holds: results written ahead for later pictures give
// their space back before an earlier picture's write is tried again, so the results made are the
// list's first ones (a small file system of its own; needs the right to mount one). The first
// picture waits at its reduction until the next three hold their results written ahead.
TEST(FullDisk, ResultsWrittenAheadGiveTheirSpaceBackToEarlierPictures) {
    QTemporaryDir temp, sources, out;
    if (::geteuid() != 0 ||
        QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", out.path()}) != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    const QString gate = temp.filePath("gate");
    const QString helper = temp.filePath("helper");
    testing::WriteScript(
        helper, QStringLiteral("case \"$4\" in *.jpg) while [ ! -e '%1' ]; do "
                               "sleep 0.01; done;; esac\nexec '%2' \"$@\"")
                    .arg(gate, QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize"))
                    .toUtf8());
    // Halved, the photo's text is about 800 x 500 characters, 400 KB; each of the others about
    // 600 KB. 2 MB hold the first three, not four, and not the first beside the other three.
    QImage photo(1600, 1000, QImage::Format_RGB32), page(1602, 1502, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    page.fill(Qt::black);
    QStringList items = {sources.filePath("first.jpg")};
    ASSERT_TRUE(photo.save(items[0], "JPEG"));
    for (const char* name : {"second.png", "third.png", "fourth.png"}) {
        items << sources.filePath(name);
        testing::SavePng(page, items.last());
    }
    JobSettings settings;
    settings.helperPath = helper;
    settings.temporaryRoot = temp.path();
    settings.picturesInFlight = 4;
    ConversionOptions options;
    options.ramp = QStringLiteral(" #");
    options.outputFolder = out.path();
    options.reduction = Reduction::Half;
    auto job = std::make_unique<ConversionJob>(
        ItemSource{
            [&] { return int(items.size()); },
            [&](int position) -> std::optional<QString> { return items.value(position - 1); }},
        [&] { return options; }, settings);
    QStringList told;
    QObject::connect(job.get(), &ConversionJob::written, [&](const QString& source) {
        told << "written " + QFileInfo(source).fileName();
    });
    QObject::connect(job.get(), &ConversionJob::failed, [&](const JobFailure& failure) {
        told << "failed " + QFileInfo(failure.source).fileName() + ": " + failure.reason;
    });
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    const bool heldAhead = QTest::qWaitFor([&] { return UnnamedFilesIn(out.path()) == 3; }, 30'000);
    WriteFileBytes(gate, "open");
    const bool ended = finished.wait(60'000);
    const QStringList left = testing::EntriesOf(out.path());
    job.reset();
    QProcess::execute("umount", {out.path()});
    ASSERT_TRUE(heldAhead);
    ASSERT_TRUE(ended);
    ASSERT_EQ(told.size(), 4) << told.join('\n').toStdString();
    EXPECT_EQ(told.mid(0, 3),
              QStringList({"written first.jpg", "written second.png", "written third.png"}));
    EXPECT_TRUE(told[3].startsWith("failed fourth.png: ")) << told[3].toStdString();
    EXPECT_TRUE(told[3].endsWith("No space left on device")) << told[3].toStdString();
    EXPECT_EQ(left, QStringList({"first.txt", "second.txt", "third.txt"}));
}

// Each result of a picture, by its path below root, with its bytes.
std::map<QString, QByteArray> ResultsOf(const QString& root, const QString& named) {
    std::map<QString, QByteArray> results;
    QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (QFileInfo(path).fileName().startsWith(named) && !path.endsWith(".png"))
            results[QDir(root).relativeFilePath(path)] = ReadFileBytes(path);
    }
    return results;
}

// Every choice, changed while the next picture was prepared (or its result written) ahead with
// the earlier one, applies to it: its result is the one a run with the new choice from the start
// writes, in bytes and in place. The table walks every field of the choices (the size check
// below fails when one is added, until a row is added for it). The first picture waits at its
// reduction until the test has made the change.
TEST(ChoicesChangedMidRun, ApplyToPicturesPreparedOrWrittenAhead) {
    static_assert(FieldCountOf<ConversionOptions>() == 18,
                  "a field was added to ConversionOptions: add a row for it below");
    QTemporaryDir temp, sources, out, other;
    QDir(sources.path()).mkpath("sub");
    QImage photo(16, 12, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    ASSERT_TRUE(photo.save(sources.filePath("first.jpg"), "JPEG"));
    QImage gradient(41, 31, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    testing::SavePng(gradient, sources.filePath("sub/second.png"));
    const QStringList items = {sources.filePath("first.jpg"), sources.filePath("sub/second.png")};
    const QString gate = temp.filePath("gate"), log = temp.filePath("helper.log");
    const QString helper = temp.filePath("helper");
    testing::WriteScript(
        helper, QStringLiteral("case \"$4\" in *.jpg) while [ ! -e '%1' ]; do "
                               "sleep 0.01; done;; esac\n'%2' \"$@\"; code=$?\n"
                               "echo \"$4\" >> '%3'\nexit $code")
                    .arg(gate, QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize"), log)
                    .toUtf8());
    using Change = std::function<void(ConversionOptions&)>;
    const struct {
        const char* field;
        Change before;  // what the run starts with, beyond the defaults below
        Change change;
    } rows[] = {
        {"reduction", {}, [](ConversionOptions& o) { o.reduction = Reduction::Quarter; }},
        {"ramp", {}, [](ConversionOptions& o) { o.ramp = QStringLiteral(" #"); }},
        {"output", {}, [](ConversionOptions& o) { o.output = OutputChoice::BesideSource; }},
        {"outputFolder", {}, [&](ConversionOptions& o) { o.outputFolder = other.path(); }},
        {"format", {}, [](ConversionOptions& o) { o.format = OutputFormat::Html; }},
        {"width", {}, [](ConversionOptions& o) { o.width = 10; }},
        {"widthAtMost", [](ConversionOptions& o) { o.width = 100; },
         [](ConversionOptions& o) { o.widthAtMost = true; }},
        {"cellRatio", [](ConversionOptions& o) { o.width = 10; },
         [](ConversionOptions& o) { o.cellRatio = 1.0; }},
        // keepUndottedNames: the command line's alone, fixed for a whole run; a name without a
        // dot has no working copy for the window's helper, so it has no row here.
        {"treeBase", {}, [&](ConversionOptions& o) { o.treeBase = sources.path(); }},
        {"keepFolders", {}, [](ConversionOptions& o) { o.keepFolders = true; }},
        {"colours", [](ConversionOptions& o) { o.format = OutputFormat::Ansi; },
         [](ConversionOptions& o) { o.colours = ColourDepth::Sixteen; }},
        {"background", [](ConversionOptions& o) { o.format = OutputFormat::Ansi; },
         [](ConversionOptions& o) { o.background = true; }},
        {"symbols", {}, [](ConversionOptions& o) { o.symbols = Symbols::Braille; }},
        {"shapeSet", [](ConversionOptions& o) { o.symbols = Symbols::Shapes; },
         [](ConversionOptions& o) { o.shapeSet = ShapeSet::Ramp; }},
        {"dither", {}, [](ConversionOptions& o) { o.dither = Dither::Diffusion; }},
        {"lightInk", [](ConversionOptions& o) { o.symbols = Symbols::Braille; },
         [](ConversionOptions& o) { o.lightInk = true; }},
        {"adjustments",
         {},
         [](ConversionOptions& o) {
             o.adjustments.brightness = 40;
             o.adjustments.autoLevels = true;
         }},
    };
    auto clearResults = [&] {
        for (const QString& root : {out.path(), other.path(), sources.path()}) {
            QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString path = walk.next();
                if (!path.endsWith(".png") && !path.endsWith(".jpg")) QFile::remove(path);
            }
        }
        QDir(out.path() + "/sub").removeRecursively();
        QFile::remove(gate);
        QFile::remove(log);
    };
    auto resultsOfSecond = [&] {
        std::map<QString, QByteArray> all;
        for (const QString& root : {out.path(), other.path(), sources.path()})
            for (const auto& [path, bytes] : ResultsOf(root, QStringLiteral("second")))
                all[root + "/" + path] = bytes;
        return all;
    };
    for (const bool writtenAhead : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.field) +
                         (writtenAhead ? ", written ahead" : ", prepared ahead"));
            ConversionOptions options;
            options.ramp = QStringLiteral(" .:+H#W@");
            options.outputFolder = out.path();
            options.reduction = Reduction::Half;
            if (row.before) row.before(options);
            JobSettings settings;
            settings.helperPath = helper;
            settings.temporaryRoot = temp.path();
            settings.picturesInFlight = 2;
            // A writer the job is given is never written ahead with.
            if (!writtenAhead)
                settings.writeResult = [](const BytesInPieces& result, const ResultPlace& place) {
                    WriteFileInPieces(result, place);
                };
            clearResults();
            {
                ConversionJob job(
                    ItemSource{[&] { return int(items.size()); },
                               [&](int position) -> std::optional<QString> {
                                   return items.value(position - 1);
                               },
                               [&](int) { return sources.path(); }},
                    [&] { return options; }, settings);
                QSignalSpy finished(&job, &ConversionJob::finished);
                QSignalSpy failed(&job, &ConversionJob::failed);
                job.Start();
                // The second picture prepared ahead (its reduction done), or its result written
                // ahead, with the choices before the change.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        return writtenAhead ? HoldsAnUnnamedFileIn(out.path())
                                            : ReadFileBytes(log).contains("temp.png");
                    },
                    10'000));
                row.change(options);
                WriteFileBytes(gate, "open");
                ASSERT_TRUE(finished.wait(20'000));
                EXPECT_TRUE(failed.isEmpty());
            }
            const std::map<QString, QByteArray> midRun = resultsOfSecond();
            clearResults();
            WriteFileBytes(gate, "open");
            {
                ConversionJob job(
                    ItemSource{[] { return 1; },
                               [&](int) -> std::optional<QString> { return items.value(1); },
                               [&](int) { return sources.path(); }},
                    [&] { return options; }, settings);
                QSignalSpy finished(&job, &ConversionJob::finished);
                job.Start();
                ASSERT_TRUE(finished.wait(20'000));
            }
            const std::map<QString, QByteArray> fromTheStart = resultsOfSecond();
            ASSERT_EQ(fromTheStart.size(), 1u);
            EXPECT_EQ(midRun, fromTheStart) << midRun.begin()->first.toStdString() << " vs "
                                            << fromTheStart.begin()->first.toStdString();
        }
    }
}

// Reducing inside the process gives exactly what the resize helpers give, for a JPEG (scaled
// decoding) and for a PNG (the toolkit's smooth scaling), at half and at a quarter size.
TEST(ReductionMethods, InProcessAndHelperGiveTheSameText) {
    QTemporaryDir temp, sources, viaHelper, inProcess;
    QImage photo(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    const QString jpeg = sources.filePath("photo.jpg");
    const QString png = sources.filePath("photo.png");
    ASSERT_TRUE(photo.save(jpeg, "JPEG", 90));
    ASSERT_TRUE(photo.save(png, "PNG"));
    for (const Reduction reduction : {Reduction::Half, Reduction::Quarter}) {
        for (const auto& [method, out] : {std::pair{ReductionMethod::Helper, &viaHelper},
                                          std::pair{ReductionMethod::InProcess, &inProcess}}) {
            JobSettings settings;
            settings.helperPath = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-resize");
            settings.temporaryRoot = temp.path();
            settings.reduction = method;
            settings.workingCopies = method == ReductionMethod::Helper;
            const QStringList items = {jpeg, png};
            ConversionOptions options;
            options.reduction = reduction;
            options.ramp = QStringLiteral("   ...:+H#W@");
            options.outputFolder = out->path();
            ConversionJob job(
                {[&] { return int(items.size()); },
                 [&](int position) -> std::optional<QString> { return items.value(position - 1); }},
                [&] { return options; }, settings);
            QSignalSpy finished(&job, &ConversionJob::finished);
            QSignalSpy failed(&job, &ConversionJob::failed);
            job.Start();
            ASSERT_TRUE(finished.wait(30'000));
            EXPECT_TRUE(failed.isEmpty());
        }
        for (const char* result : {"photo.txt", "photo (2).txt"}) {
            const QByteArray helper = ReadFileBytes(viaHelper.filePath(result));
            EXPECT_GT(helper.size(), 20) << result;
            EXPECT_EQ(ReadFileBytes(inProcess.filePath(result)), helper)
                << result << " at " << (reduction == Reduction::Half ? "half" : "quarter");
        }
    }
}

// A run of small pictures as the command line makes it: sources opened first, and beyond the
// pictures in flight more small ones prepared ahead, bounded by their bytes.
class SmallPicturesAheadTest : public ConversionJobTest {
protected:
    // The command line's settings, with a stretch of 8 pictures of at most 2 KB.
    static JobSettings SmallPictureSettings() {
        JobSettings settings;
        settings.workingCopies = false;
        settings.reduction = ReductionMethod::InProcess;
        settings.opensSourcesFirst = true;
        settings.smallPicturesAhead.pictures = 8;
        settings.smallPicturesAhead.pictureBytes = 2 << 10;
        return settings;
    }

    std::unique_ptr<ConversionJob> MakeJobOfSmallPictures(
        JobSettings settings = SmallPictureSettings()) {
        settings.temporaryRoot = temp_.path();
        settings.picturesInFlight = GetParam();
        auto job = std::make_unique<ConversionJob>(
            ItemSource{[this] { return int(items_.size()); },
                       [this](int position) -> std::optional<QString> {
                           return items_.value(position - 1);
                       }},
            [this] { return options_; }, settings);
        Record(*job);
        return job;
    }

    // Twenty small pictures; the fifth is missing, the ninth is no picture, and the thirteenth is
    // too large to be prepared with the small ones.
    void ListTwentyPictures() {
        QImage large(64, 64, QImage::Format_RGB32);
        QRandomGenerator noise(7);  // does not compress
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                large.setPixel(x, y, noise.generate() | 0xff000000);
        for (int i = 1; i <= 20; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
            if (i == 5) {
                items_ << sources_.filePath(name);
            } else if (i == 9) {
                WriteFileBytes(sources_.filePath(name), "no picture at all");
                items_ << sources_.filePath(name);
            } else {
                items_ << Source(name, i == 13 ? large : kSmall);
            }
        }
        ASSERT_GT(QFileInfo(items_.at(12)).size(), 2 << 10);
    }
};

INSTANTIATE_TEST_SUITE_P(PicturesInFlight, SmallPicturesAheadTest, ::testing::Values(1, 2));

// Bars and words in list order, each failure told in its picture's turn, whoever writes the
// results: the folder's writer (whose results are told once their group is put in place), or one
// of its own on its thread or on the job's (each result told in its turn).
TEST_P(SmallPicturesAheadTest, ReportsAndResultsKeepListOrder) {
    ListTwentyPictures();
    QStringList bars, words, expected = {"busy on"};
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        bars << QStringLiteral("bar %1 Processing: %2.png").arg(5 * i).arg(name);
        words << (i == 5 || i == 9 ? QStringLiteral("failed 128 %1.png").arg(name)
                                   : QStringLiteral("written %1.png %1.txt").arg(name));
        expected << bars.last() << words.last();
    }
    expected << "busy off"
             << "bar 0 Progress Bar"
             << "message Done."
             << "finished";
    const auto among = [this](const QStringList& wanted) {
        QStringList found;
        for (const QString& line : log_)
            if (wanted.contains(line)) found << line;
        return found;
    };
    const struct {
        const char* writer;
        bool ownWriter;
        bool writesHere;
    } rows[] = {{"the folder's", false, false},
                {"its own, on its thread", true, false},
                {"its own, on the job's thread", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.writer);
        log_.clear();
        QByteArray written;
        QList<Qt::HANDLE> writingThreads;
        JobSettings settings = SmallPictureSettings();
        if (row.ownWriter) {
            settings.writeResult = [&](const BytesInPieces& result, const ResultPlace&) {
                writingThreads << QThread::currentThreadId();
                result([&](const char* data, qsizetype size) { written.append(data, size); });
            };
            settings.writesWithoutWaiting = row.writesHere;
        }
        auto job = MakeJobOfSmallPictures(settings);
        Run(*job);
        if (row.ownWriter) {
            EXPECT_EQ(log_, expected);
        }
        EXPECT_EQ(among(bars), bars);
        EXPECT_EQ(among(words), words);
        for (int failed : {5, 9}) {
            const qsizetype told = log_.indexOf(words.at(failed - 1));
            EXPECT_EQ(log_.lastIndexOf(QRegularExpression("bar [0-9]+ Processing: .*"), told),
                      log_.indexOf(bars.at(failed - 1)))
                << failed;
        }
        if (!row.ownWriter) {
            for (int i = 1; i <= 20; ++i) {
                if (i == 5 || i == 9 || i == 13) continue;  // failed, or not the small picture
                EXPECT_EQ(ReadFileBytes(out_.filePath(
                              QStringLiteral("p%1.txt").arg(i, 2, 10, QLatin1Char('0')))),
                          kSmallText)
                    << i;
            }
            continue;
        }
        // Every small picture's text, in order, with the large one's in its place.
        EXPECT_EQ(written.left(4 * kSmallText.size()), kSmallText.repeated(4));
        EXPECT_TRUE(written.endsWith(kSmallText.repeated(7)));
        EXPECT_EQ(written.size(), 17 * kSmallText.size() + 63 * (63 + 2) + 2);
        ASSERT_EQ(writingThreads.size(), 18);
        EXPECT_EQ(writingThreads.count(QThread::currentThreadId()), row.writesHere ? 18 : 0);
    }
}

// Pictures beyond those in flight are read while the first picture's result is still being
// written: the stretch is prepared ahead (seen by the reads of their files, which inotify tells).
TEST_P(SmallPicturesAheadTest, PicturesBeyondThoseInFlightAreReadAhead) {
    ListTwentyPictures();
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(
        ::inotify_add_watch(watcher, QFile::encodeName(sources_.path()).constData(), IN_ACCESS), 0);
    QSet<QString> read;
    const auto takeReads = [&] {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;)
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) read << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
    };
    QSemaphore firstWriteHeld, releaseFirstWrite;
    JobSettings settings = SmallPictureSettings();
    settings.writeResult = [&](const BytesInPieces& result, const ResultPlace& place) {
        if (place.path().endsWith(QLatin1String("p01.txt"))) {
            firstWriteHeld.release();
            releaseFirstWrite.acquire();
        }
        WriteFileInPieces(result, place);
    };
    auto job = MakeJobOfSmallPictures(settings);
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstWriteHeld.available() > 0; }, 10'000));
    // In flight while the first result is written: the picture whose turn it is and, with two in
    // flight, the two after it. The next one is the stretch's.
    const QString beyond = QStringLiteral("p%1.png").arg(GetParam() + 2, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            takeReads();
            return read.contains(beyond);
        },
        10'000))
        << beyond.toStdString() << " was not read while the first result was held";
    releaseFirstWrite.release();
    ASSERT_TRUE(finished.wait(30'000));
    ::close(watcher);
    EXPECT_EQ(log_.count("message Done."), 1);
}

#ifndef GLYPHCASTER_SANITIZED_BUILD  // AddressSanitizer keeps what is freed for a while
// The resident memory of this process, in kilobytes.
long ResidentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Small files may hold large pictures: forty files of a few kilobytes, each a picture of
// 1500 x 1200 in one colour that takes 9 MB drawn, are not all drawn ahead while the first result
// waits. The stretch holds 16 MB drawn, and no more undrawn than twice the pictures in flight:
// with those in flight, about 90 MB at most, where all forty would take 360 MB.
TEST_P(SmallPicturesAheadTest, SmallFilesOfLargePicturesAreNotAllDrawnAhead) {
    QImage plain(1500, 1200, QImage::Format_RGB32);
    plain.fill(qRgb(200, 100, 50));
    for (int i = 1; i <= 40; ++i) items_ << Source(QStringLiteral("p%1.png").arg(i), plain);
    ASSERT_LT(QFileInfo(items_.first()).size(), 64 << 10);
    QSemaphore firstWriteHeld, releaseFirstWrite;
    JobSettings settings = SmallPictureSettings();
    settings.smallPicturesAhead.pictures = 64;
    settings.smallPicturesAhead.pictureBytes = 64 << 10;
    settings.smallPicturesAhead.drawnBytes = 16 << 20;
    settings.writeResult = [&](const BytesInPieces& result, const ResultPlace& place) {
        if (place.path().endsWith(QLatin1String("/p1.txt"))) {
            firstWriteHeld.release();
            releaseFirstWrite.acquire();
        }
        result([](const char*, qsizetype) {});
    };
    auto job = MakeJobOfSmallPictures(settings);
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    const long before = ResidentKilobytes();
    job->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstWriteHeld.available() > 0; }, 10'000));
    // Given time to draw all forty ahead, were they allowed to be.
    long most = 0;
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            most = qMax(most, ResidentKilobytes() - before);
            return most > 200 * 1024;
        },
        2'000))
        << most / 1024 << " MB more while the first result waited";
    releaseFirstWrite.release();
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_EQ(log_.count("message Done."), 1);
}
#endif

// Stop after a result is written leaves that result alone: nothing of the small pictures prepared
// ahead of their turns is written or left behind.
TEST_P(SmallPicturesAheadTest, StopLeavesNothingOfThePicturesPreparedAhead) {
    ListTwentyPictures();
    auto job = MakeJobOfSmallPictures();
    // Its art is shown just before its result is written.
    QObject::connect(job.get(), &ConversionJob::rendered, [&](const ColouredText& art) {
        if (!art.picture.isNull() && log_.last() == "bar 15 Processing: p03.png") job->Stop();
    });
    Run(*job);
    EXPECT_EQ(log_.mid(log_.size() - 5),
              QStringList({"written p03.png p03.txt", "busy off", "bar 0 Progress Bar",
                           "message Stopped after 3 of 20 pictures."})
                  << "finished")
        << log_.join('\n').toStdString();
    EXPECT_EQ(testing::EntriesOf(out_.path()), QStringList({"p01.txt", "p02.txt", "p03.txt"}));
    EXPECT_EQ(UnnamedFilesIn(out_.path()), 0);
}

}  // namespace
}  // namespace glyphcaster
