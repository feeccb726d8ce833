// The bounds of the small pictures prepared ahead beyond those in flight (the stretch, as the
// command line runs it): the pictures not yet drawn, the bytes of their files, and the files
// held open while it fills.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "convert/conversionjob.h"
#include "support/pictures.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

// The names of the files opened in a folder, as inotify tells them.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder)
        : watcher_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(watcher_, 0);
        EXPECT_GE(::inotify_add_watch(watcher_, QFile::encodeName(folder).constData(), IN_OPEN), 0);
    }
    ~OpenedFiles() { ::close(watcher_); }
    // Every name opened so far.
    QSet<QString> Names() {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watcher_, events, sizeof events)) > 0;)
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) names_ << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names_;
    }

private:
    int watcher_;
    QSet<QString> names_;
};

QString NameAt(int position) {
    return QStringLiteral("p%1.png").arg(position, 2, 10, QLatin1Char('0'));
}

QSet<QString> NamesUpTo(int last) {
    QSet<QString> names;
    for (int position = 1; position <= last; ++position) names << NameAt(position);
    return names;
}

// A run as the command line makes it (sources opened first, read in this process, a stretch of
// 64 pictures), with the bounds of the stretch as given, and as many pictures in flight as the
// test says.
class StretchTest : public ::testing::Test {
protected:
    StretchTest() {
        options_.ramp = QStringLiteral(" .:+H#W@");
        options_.output = OutputChoice::Folder;
        options_.outputFolder = out_.path();
    }

    static JobSettings CommandLineSettings() {
        JobSettings settings;
        settings.workingCopies = false;
        settings.reduction = ReductionMethod::InProcess;
        settings.opensSourcesFirst = true;
        settings.smallPicturesAhead.pictures = 64;
        return settings;
    }

    std::unique_ptr<ConversionJob> MakeJob(JobSettings settings) {
        settings.temporaryRoot = temp_.path();
        settings.picturesInFlight = inFlight_;
        return std::make_unique<ConversionJob>(
            ItemSource{[this] { return int(items_.size()); },
                       [this](int position) -> std::optional<QString> {
                           return items_.value(position - 1);
                       }},
            [this] { return options_; }, settings);
    }

    void List(int count, const QImage& picture, const QImage& first) {
        for (int position = 1; position <= count; ++position) {
            items_ << sources_.filePath(NameAt(position));
            testing::SavePng(position == 1 ? first : picture, items_.last());
        }
    }

    // Runs the job with the first result's write held, and gives the files opened in the
    // sources' folder once it is held. Every picture of the stretch is opened on the job's thread
    // before the first result goes to its writer, and no picture is added to the stretch until
    // the next turn: what is opened then is all the stretch takes while the result is held.
    QSet<QString> OpenedWhileTheFirstResultIsHeld(JobSettings settings) {
        QSemaphore held, release;
        settings.writeResult = [&](const BytesInPieces& result, const ResultPlace& place) {
            if (place.path().endsWith(QLatin1String("/p01.txt"))) {
                held.release();
                release.acquire();
            }
            result([](const char*, qsizetype) {});
        };
        OpenedFiles opened(sources_.path());
        auto job = MakeJob(settings);
        QSignalSpy finished(job.get(), &ConversionJob::finished);
        job->Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return held.available() > 0; }, 60'000));
        const QSet<QString> names = opened.Names();
        release.release();
        EXPECT_TRUE(finished.wait(100'000));
        return names;
    }

    QTemporaryDir temp_, sources_, out_;
    QStringList items_;
    ConversionOptions options_;
    int inFlight_ = 1;
};

class StretchInFlightTest : public StretchTest, public ::testing::WithParamInterface<int> {
protected:
    StretchInFlightTest() { inFlight_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(PicturesInFlight, StretchInFlightTest, ::testing::Values(1, 2));

// While the first result is held, the stretch holds no more pictures not yet drawn than twice
// the pictures in flight. With one in flight the pictures go one after another: the first, and
// two not yet drawn (p02, p03). With two, the first result's place is freed for p03: p02 and p03
// in flight, and four not yet drawn after them (p04 to p07), unless one of those is drawn by
// then, which ends the stretch here (no bytes drawn are allowed). The pictures are small files
// of large pictures, slow to draw, after a small first one.
TEST_P(StretchInFlightTest, NoMorePicturesWaitToBeDrawnThanTwiceThoseInFlight) {
    QImage plain(1500, 1200, QImage::Format_RGB32);
    plain.fill(qRgb(200, 100, 50));
    List(9, plain, testing::SmallPicture());
    JobSettings settings = CommandLineSettings();
    settings.smallPicturesAhead.drawnBytes = 0;
    const QSet<QString> opened = OpenedWhileTheFirstResultIsHeld(settings);
    if (GetParam() == 1) {
        EXPECT_EQ(opened, NamesUpTo(3));
        return;
    }
    EXPECT_TRUE(opened.contains(NameAt(3)));
    QSet<QString> beyond = opened;
    beyond.subtract(NamesUpTo(7));
    EXPECT_TRUE(beyond.isEmpty()) << "opened beyond p07: "
                                  << QStringList(beyond.values()).join(' ').toStdString();
}

// Files under the bound of one picture (1 MB) that together pass the stretch's 4 MB: four are in
// the stretch at a time, and the fifth is opened, found too large for what is left, and left for
// a later turn. Four in flight: at the first turn p02 to p04 in flight and p05 to p08 in the
// stretch, p09 left out; while the first result is held, p05 is in flight and the stretch p06 to
// p09, p10 left out. The stretch would take eight not yet drawn (p05 to p12) were its bytes not
// counted.
TEST_F(StretchTest, FilesUnderThePictureBoundTogetherPastTheStretchsBytesWait) {
    QImage noise(560, 560, QImage::Format_RGB32);  // does not compress: about 940 KB
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000);
    List(12, noise, noise);
    const qint64 size = QFileInfo(items_.first()).size();
    ASSERT_GT(size * 5, qint64(4) << 20);
    ASSERT_LE(size, qint64(1) << 20);
    inFlight_ = 4;
    EXPECT_EQ(OpenedWhileTheFirstResultIsHeld(CommandLineSettings()), NamesUpTo(10));
}

// A result written ahead holds its file open until its turn: only the pictures in flight have
// theirs written ahead, never those of the stretch, so a run of many small pictures holds no
// more result files open than the pictures in flight and the result of the turn before, which
// may still be on its way into place (each is put in place alone here). Counted at every turn.
TEST_F(StretchTest, PicturesOfTheStretchHoldNoResultOpenAheadOfTheirTurn) {
    List(150, testing::SmallPicture(), testing::SmallPicture());
    inFlight_ = 2;
    JobSettings settings = CommandLineSettings();
    settings.resultGroups.results = 1;
    auto job = MakeJob(settings);
    int most = 0;
    QObject::connect(job.get(), &ConversionJob::rendered, [&](const ColouredText&) {
        most = qMax(most, testing::UnnamedFilesIn(out_.path()));
    });
    int written = 0;
    QObject::connect(job.get(), &ConversionJob::written, [&] { ++written; });
    QSignalSpy finished(job.get(), &ConversionJob::finished);
    job->Start();
    ASSERT_TRUE(finished.wait(100'000));
    EXPECT_EQ(written, 150);
    EXPECT_LE(most, inFlight_ + 1) << most << " results held open at a turn";
}

}  // namespace
}  // namespace glyphcaster
