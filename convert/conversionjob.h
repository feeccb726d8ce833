#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "art/renderer.h"
#include "common/fileops.h"
#include "common/platform/files.h"
#include "common/taskpool.h"
#include "convert/conversionoptions.h"
#include "convert/exporters.h"
#include "convert/listorderwords.h"
#include "convert/outputnaming.h"
#include "convert/picturework.h"
#include "convert/resizerunner.h"
#include "convert/resultwriter.h"

namespace glyphcaster {

// Where a run's private folder goes: the folder named by TEMP when it is set, else the system's.
QString TemporaryRoot();
// Removes the private folders that runs of this user left in the root when their program died
// (a window killed mid-run leaves copies of the user's pictures): only those no living program
// uses, of this user's own.
void RemoveAbandonedPrivateFolders(const QString& temporaryRoot);

// The list a job converts: how many entries it has, and the entry at a position from 1 (empty
// when there is no such entry any more). Both are asked on the job's thread, when the run needs
// them, so a list that changes mid-run is read as it is then.
struct ItemSource {
    std::function<int()> count;
    std::function<std::optional<QString>(int position)> itemAt;
    // The folder an entry was added from (see ConversionOptions::keepFolders); none may be
    // given, and an empty one means the picture's own folder.
    std::function<QString(int position)> addedFrom = {};
    // For a list that grows while the run goes on (paths read from a pipe as they are needed):
    // the count as soon as it is known whether the list has an entry at this turn (waiting for
    // that alone, never for a later entry). Asked at every turn; the run ends when a turn finds
    // none left. Empty for a list whose count is known from the start.
    std::function<int(int turn)> countAtTurn = {};
};

// The current choices, asked at the moments the run reads them.
using OptionsSource = std::function<ConversionOptions()>;

// A failure the job reports: the statement's label, the picture it concerns (empty for the run
// as a whole), the reason alone, and the whole description an error report shows.
struct JobFailure {
    int label = 0;
    QString source;
    QString reason;
    QString description;
};

enum class ReductionMethod {
    Helper,     // the resize helper, run on a working copy (the window's way)
    InProcess,  // the same decoding inside this process (the command line's way)
};

struct JobSettings {
    QString helperPath;     // the resize helper beside the program
    QString temporaryRoot;  // where the run's private folder is made
    ResizeTimings timings;
    // Pictures prepared at once: the one whose turn it is and those after it.
    int picturesInFlight = 1;
    // Each picture is copied into the run's private folder before it is read.
    bool workingCopies = true;
    // A picture whose file name has no extension (no dot, or a dot in front only: "README",
    // ".hidden") is converted as any other. Otherwise, as the window has it, such a picture gets
    // no working copy and fails at its load, reported once, with nothing written for it.
    bool convertsNamesWithoutExtension = false;
    ReductionMethod reduction = ReductionMethod::Helper;
    // Writes a result, made in pieces as it is written; the default replaces the file with the
    // safe writer.
    std::function<void(const BytesInPieces& result, const ResultPlace& place)> writeResult;
    // The writer given (writeResult) never waits long, as writing to a regular file or to
    // /dev/null does not: each result is written on the job's own thread, sparing a tiny picture
    // two hand-offs. (A pipe or a terminal may keep a write waiting for its reader for ever.)
    bool writesWithoutWaiting = false;
    // When results written to files are put in place together.
    ResultWriter::GroupBounds resultGroups;
    // A source that cannot be opened fails at once, on the job's own thread: for a job whose
    // thread shows nothing (the command line), where a list of many missing files would
    // otherwise cost two thread hand-offs each.
    bool opensSourcesFirst = false;
    // A small picture costs more in hand-offs between threads than in work, and a preparer that
    // waits for the job to hand it the next picture idles. With sources opened first (their
    // sizes known then), more small pictures are prepared ahead beyond picturesInFlight: the
    // preparers always find the next one queued, and their answers come in bursts. Pictures in
    // flight are then bounded by bytes: those beyond picturesInFlight by their files' bytes,
    // and by the bytes of those drawn and waiting for their turn; and since a small file may
    // hold a large picture, no more of them wait to be drawn than the preparers can be busy
    // with. Still no more than picturesInFlight are prepared at once: the preparers are then
    // that many threads. No result is written ahead for them (they hold no file open).
    struct SmallPicturesAhead {
        int pictures = 0;  // none more by default
        qint64 pictureBytes = 1 << 20;
        qint64 sourceBytes = 4 << 20;
        qint64 drawnBytes = 32 << 20;
    } smallPicturesAhead;
    // A picture whose result exists and is newer than the picture (by its modification time)
    // is left out: told by skipped, not converted. Its result keeps its name in the run.
    bool skipUpToDate = false;
    // Nothing shows the colours of art written in one colour (the command line): they are not
    // worked out.
    bool showsNoColours = false;
};

// How a run ended: every picture had its turn; Stop ended it early; or a check before any
// picture (no pictures, no output folder, no ramp, too wide) refused it, its message saying why.
enum class RunEnd { Done, Stopped, Refused };

// "Start Converting": converts every listed picture, in list order, into one result each.
//
// The job knows nothing of windows. It reads the list and the choices through the functions it
// is given, and tells what happens through signals, always in the order of the list: a picture
// is shown, written, reported and counted only in its turn, and the signals of one picture all
// come before those of the next. Pictures after the current one may be prepared ahead (copied,
// reduced, loaded, rendered) when settings allow it; if a choice read in their turn differs
// from the one they were prepared with, they are prepared again.
//
// Failures and messages are told one at a time, from the job's own thread, between its steps:
// while a slot handles one (a modal box runs a nested event loop), the job starts nothing new,
// and what finishes meanwhile waits for its turn.
class ConversionJob : public QObject {
    Q_OBJECT
public:
    ConversionJob(ItemSource items, OptionsSource options, JobSettings settings,
                  QObject* parent = nullptr);
    ~ConversionJob() override;

    // True from Start to finished (the window's ConvertBusy).
    bool running() const { return running_; }
    // How the last run ended, from its finished on.
    RunEnd end() const { return end_; }
    void Start();
    // Ends a run at once (the window is closing, the user pressed Ctrl-C): stops every helper
    // and rendering, removes the run's temporary files, and tells nothing more.
    void Abort();
    // Waits for the result being written (and those written ahead, and those waiting for their
    // group, put in place now) to be complete; pictures being prepared are not waited for. After
    // Abort, before a program ends without its clean-up. Returns how many results were put in
    // place without being told.
    int WaitForWrites();
    // Ends a run as the user asks (Esc): a result being written is completed, the picture being
    // prepared is abandoned without any result, the run's temporary files go, the bars are put
    // back as at a run's end and "Stopped after N of M pictures." is said instead of "Done.".
    void Stop();
    // The results written and waiting for their group are put in place now (the list is about to
    // wait for its next entry).
    void PlaceWaitingResults() { writer_.PlaceWaitingNow(); }

signals:
    // The busy pointer: on when the first picture starts, off when the run ends.
    void busyChanged(bool busy);
    void batchProgress(int value, const QString& caption);
    void pictureProgress(int percent);
    // The coloured view's document: empty while a picture is prepared, then its rendering.
    void rendered(const glyphcaster::ColouredText& coloured);
    // A picture's art, drawn in its turn, just before its result is written.
    void drawn(const QString& source, const glyphcaster::ColouredText& coloured);
    void failed(const glyphcaster::JobFailure& failure);
    // A plain message: "No files added.", "Done.", ...
    void message(const QString& text);
    void written(const QString& source, const QString& path);
    // A picture left out because its result is newer (JobSettings::skipUpToDate).
    void skipped(const QString& source, const QString& path);
    // Always the last signal of a Start.
    void finished();

private:
    struct Picture;

    void Post(std::function<void()> step);
    void Pump();
    void Report(int label, const QString& source, const QString& reason,
                const QString& description);
    void Say(const QString& text);

    void BeginRun();
    void BeginTurn();
    bool SkippedAsUpToDate(const QString& source, const ConversionOptions& options);
    void ShowTurnStarted(const QString& source);
    Picture* PreparedAheadStillValid(const QString& source, const ConversionOptions& options);
    void PrepareAhead();
    void PrepareSmallPicturesAhead(int from);
    OpeningCheck CheckForTheStretch(int position, const QString& source);
    void Prepare(int position, const QString& source,
                 std::optional<OpeningCheck> opening = std::nullopt);
    void CopyStage(Picture& picture);
    void ReduceStage(Picture& picture);
    void Reduced(Picture& picture, qint32 result, const Outcome<void>& reduced);
    void LoadAndRenderStage(Picture& picture, bool makeCopy);
    void RenderStage(Picture& picture);
    void DrawingDone(Picture& picture, const Outcome<Drawn>& drawn);
    template <typename T>
    void StageFailed(Picture& picture, const Outcome<T>& failed);
    void StageFailed(Picture& picture, int label, const QString& reason);
    void EndStopped();
    int BarValueAt(int position) const;
    void ShowIdleBars();
    void FailTheTurn(const QString& reason);
    void PictureReady(int position);
    void TakeReadyPicture();
    bool IsStale(const Picture& picture, const ConversionOptions& now) const;
    bool LooksUpToDate(int position, const QString& source);
    ConversionOptions ChoicesFor(int position, const QString& source) const;
    void WriteAhead(Picture& picture);
    void WriteResult(Picture& picture);
    bool ReadAgainIfChanged(Picture& picture);
    void TellWritten(const QString& source, const QString& path, const Outcome<void>& written);
    void TellThenEndTurn(std::function<void()> tell);
    void EndTurn();
    void StopPictures();
    void EndRun();
    void TellBusy(bool busy);
    void Finish(RunEnd end);
    void ShowPictureProgress();
    void FollowTheRamp();
    Picture* Current();
    Reduction EffectiveReduction(const ConversionOptions& options) const;
    template <typename Result, typename Work, typename Then>
    void OnWorker(int position, Work work, Then then);
    void FailLater(int position, int serial, int label, const QString& reason);
    std::function<bool()> StillThisRun() const;
    std::function<bool()> StillWriting() const;

    ItemSource items_;
    OptionsSource options_;
    JobSettings settings_;

    bool running_ = false;
    RunEnd end_ = RunEnd::Done;
    bool aborted_ = false;
    bool stopAsked_ = false;
    bool writing_ = false;  // a result is on its way to its file
    bool busy_ = false;     // busyChanged(true) was told, and not yet false
    bool ending_ = false;   // the run ends once every picture's word is said
    int turnsEnded_ = 0;    // pictures whose turn ended in this run
    int resultsTold_ = 0;   // pictures whose word "written" was said in this run
    int generation_ = 0;    // work of an earlier run (or abandoned by Stop) is dropped
    int runs_ = 0;          // results of an abandoned run are not told
    int count_ = 0;
    int turn_ = 0;     // the position whose turn it is
    int rereads_ = 0;  // times the turn's picture was read again, its file changed meanwhile
    int serials_ = 0;
    struct CheckedAhead {
        int position = 0;
        QString source;
        OpeningCheck check;
    };
    CheckedAhead checkedAhead_;  // the last picture opened for the stretch and left out of it
    int barValue_ = 0;
    QString barCaption_;
    Reduction runReduction_ = Reduction::None;  // kept from picture to picture, as the run does
    // Shared with the work on the pictures: a stopped run's folder goes once its last piece of
    // work has ended, so none is still writing into it when it is removed.
    std::shared_ptr<platform::WorkingFolder> privateFolder_;
    ResultNames names_;
    FolderFacts aheadFacts_;  // for results written ahead, which claim no name
    std::map<int, std::unique_ptr<Picture>> pictures_;  // the pictures in flight, by position
    std::shared_ptr<SharedRamp> liveRamp_;
    QTimer progressTimer_;
    // The run's own threads. The toolkit paints and scales on the global pool's threads and waits
    // for them; with pictures being prepared there, a progress bar's paint could wait a
    // picture's whole preparation.
    TaskPool preparers_;
    ResultWriter writer_;
    ListOrderWords words_{[this] { return aborted_; }, [this] { writer_.PlaceWaitingNow(); }};

    std::deque<std::function<void()>> steps_;
    bool pumping_ = false;
};

}  // namespace glyphcaster

Q_DECLARE_METATYPE(glyphcaster::JobFailure)
Q_DECLARE_METATYPE(glyphcaster::ColouredText)
