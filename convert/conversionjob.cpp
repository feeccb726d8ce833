// The conversion job: every listed picture through its stages in list order, told through signals.
#include "convert/conversionjob.h"

#include <QDir>
#include <QThread>
#include <future>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/offthread.h"
#include "common/paths.h"
#include "common/platform/files.h"
#include "common/platform/processes.h"
#include "common/textwidth.h"
#include "convert/exporters.h"
#include "convert/picturework.h"
#include "convert/resizehelper.h"

namespace glyphcaster {

namespace {
const QString kNoFiles = QStringLiteral("No files added.");
const QString kNoFolder = QStringLiteral("Folder does not exist. Please select another folder.");
const QString kEmptyRamp =
    QStringLiteral("The character ramp is empty. Please pick or type the characters to draw with.");
const QString kDone = QStringLiteral("Done.");
const QString kNoExtension =
    QStringLiteral("its file name has no extension, so no working copy of it was made");
constexpr int kProgressIntervalMs = 40;
constexpr char kPrivateFolderPrefix[] = "glyphcaster-";
constexpr int kPreparationNice = 5;

QString Describe(int label, const QString& source, const QString& reason) {
    switch (label) {
        case kResize:
            return QStringLiteral("The picture \"%1\" could not be reduced: %2")
                .arg(source, reason);
        case kRender:
            return QStringLiteral("Cannot render the picture \"%1\": %2").arg(source, reason);
        default:
            break;
    }
    return QStringLiteral("Cannot load the picture \"%1\": %2").arg(source, reason);
}

bool HasNoExtension(const QString& source) {
    const QString name = FileNameOf(source);
    return ExtensionOf(name) == name;
}

// The working copy's name in its own folder: "temp." and the extension of the picture's name, or
// "temp" for a name without one; never any part of the picture's folders.
QString WorkingCopyName(const QString& source) {
    return HasNoExtension(source) ? QStringLiteral("temp")
                                  : QStringLiteral("temp.") + ExtensionOf(FileNameOf(source));
}

// The batch bar while a picture has its turn.
QString ProcessingCaption(const QString& source) {
    return QStringLiteral("Processing: ") + FileNameOf(source);
}

}  // namespace

void RemoveAbandonedPrivateFolders(const QString& temporaryRoot) {
    platform::RemoveAbandonedWorkingFolders(NativePath(temporaryRoot).toStdString(),
                                            kPrivateFolderPrefix);
}

QString TemporaryRoot() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

// One picture on its way through the run. Its paths and results travel with it from stage to
// stage; the job holds it by its position until its turn is over.
struct ConversionJob::Picture {
    int position = 0;
    int serial = 0;  // tells a picture from one prepared again at the same position
    QString source;
    ConversionOptions choices;   // what it was prepared with (the reduction as the run takes it)
    bool preparedAhead = false;  // its preparation started before its turn
    std::optional<OpeningCheck> opening;  // what opening its source found, when it was opened
    // Its file as it was before it was read (a regular file's), to tell a picture changed since.
    std::optional<platform::PathFacts> fileBeforeReading;
    bool inStretch = false;  // prepared beyond the pictures in flight
    QString workingCopy;     // empty when the source is read directly
    std::unique_ptr<RunAndWait> wait;
    std::shared_ptr<RenderProgress> progress = std::make_shared<RenderProgress>();
    QImage loaded;
    CellGrid loadedGrid;  // its pixels per cell
    QString firstRamp;
    std::optional<ColouredText> coloured;
    std::optional<JobFailure> failure;
    bool ready = false;

    qint64 sourceBytes() const { return opening ? opening->size : 0; }
    // What it holds while it waits for its turn.
    qint64 drawnBytes() const {
        return loaded.sizeInBytes() +
               (coloured ? coloured->text.size() + coloured->picture.sizeInBytes() +
                               coloured->backgrounds.sizeInBytes()
                         : 0);
    }
};

ConversionJob::ConversionJob(ItemSource items, OptionsSource options, JobSettings settings,
                             QObject* parent)
    : QObject(parent),
      items_(std::move(items)),
      options_(std::move(options)),
      settings_(std::move(settings)),
      liveRamp_(std::make_shared<SharedRamp>()),
      writer_(settings_.writeResult, settings_.picturesInFlight, settings_.resultGroups,
              settings_.writesWithoutWaiting) {
    settings_.picturesInFlight = qMax(1, settings_.picturesInFlight);
    const bool prepareSmallAhead = settings_.smallPicturesAhead.pictures > 0;
    preparers_.SetMaxThreads(prepareSmallAhead
                                 ? settings_.picturesInFlight
                                 : qMax(QThread::idealThreadCount(), settings_.picturesInFlight));
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        FollowTheRamp();
        ShowPictureProgress();
    });
}

ConversionJob::~ConversionJob() {
    Abort();
    preparers_.WaitForDone();
    writer_.WaitForWrites();
}

// Every step of the run goes through here, one at a time. A step that shows a report runs a
// nested event loop; what finishes meanwhile is queued and taken once the report is closed.
void ConversionJob::Post(std::function<void()> step) {
    steps_.push_back(std::move(step));
    Pump();
}

// A step that fails outright (memory ran out while building a page, say) fails the picture whose
// turn it is, and the run goes on: nothing escapes into the event loop, and the pump never stays
// marked busy, which would leave every later step waiting for ever.
void ConversionJob::Pump() {
    if (pumping_) return;
    pumping_ = true;
    while (!steps_.empty() && !aborted_) {
        const std::function<void()> step = std::move(steps_.front());
        steps_.pop_front();
        const Outcome<void> done = Attempt(step);
        if (!done && !aborted_) FailTheTurn(done.failure());
    }
    pumping_ = false;
}

void ConversionJob::FailTheTurn(const QString& reason) {
    if (Picture* current = Current(); current && !current->ready) {
        StageFailed(*current, kRender, reason);
        return;
    }
    const QString source = items_.itemAt(turn_).value_or(QString());
    TellThenEndTurn([this, source, reason] {
        Report(kRender, source, reason, Describe(kRender, source, reason));
    });
}

namespace {
// Preparing pictures yields to the window and to writing the current result, which every turn
// waits for: on a machine whose cores are all busy preparing, those would otherwise wait
// milliseconds for a turn on a core. (The run's threads keep the lower priority for whatever
// preparation they do next.)
void RunBelowTheWindow() {
    thread_local bool lowered = false;
    if (!lowered) platform::LowerThisThreadsPriority(kPreparationNice);
    lowered = true;
}
}  // namespace

template <typename Result, typename Work, typename Then>
void ConversionJob::OnWorker(int position, Work work, Then then) {
    const int serial = pictures_.at(position)->serial;
    const bool started = RunThenDeliver(
        preparers_, this,
        [work = std::move(work), folder = privateFolder_] {
            RunBelowTheWindow();
            return work();
        },
        StillThisRun(),
        [this, position, serial, then](Result result) {
            Post([this, position, serial, then, result] {
                const auto found = pictures_.find(position);
                if (found == pictures_.end() || found->second->serial != serial) return;
                try {
                    then(*found->second, result);
                } catch (...) {
                    // Its own failure while it is still on its way; otherwise the turn's.
                    const auto still = pictures_.find(position);
                    if (still == pictures_.end() || still->second->serial != serial ||
                        still->second->ready)
                        throw;
                    StageFailed(*still->second, kRender,
                                DescribeException(std::current_exception()));
                }
            });
        });
    // No thread to prepare it on: the picture fails with the reason, in its turn.
    if (!started) FailLater(position, serial, kLoad, preparers_.failure());
}

void ConversionJob::FailLater(int position, int serial, int label, const QString& reason) {
    Post([this, position, serial, label, reason] {
        const auto found = pictures_.find(position);
        if (found != pictures_.end() && found->second->serial == serial)
            StageFailed(*found->second, label, reason);
    });
}

// Whether an answer still belongs to the run that asked for it.
std::function<bool()> ConversionJob::StillThisRun() const {
    return [this, generation = generation_] { return generation == generation_; };
}

// Whether a result's answer belongs to the run that wrote it: a stopped run still hears its
// results put in place; an abandoned one does not.
std::function<bool()> ConversionJob::StillWriting() const {
    return [this, run = runs_] { return run == runs_; };
}

// A picture's word other than "written" comes in its turn, and the turn ends once it is said.
void ConversionJob::TellThenEndTurn(std::function<void()> tell) {
    words_.Say(turn_, std::move(tell), [this] { EndTurn(); });
}

void ConversionJob::Report(int label, const QString& source, const QString& reason,
                           const QString& description) {
    emit failed({label, source, reason, description});
}

void ConversionJob::Say(const QString& text) {
    emit message(text);
}

void ConversionJob::Start() {
    if (running_) return;
    running_ = true;
    aborted_ = false;
    stopAsked_ = false;
    ending_ = false;
    turnsEnded_ = 0;
    resultsTold_ = 0;
    words_.Clear();
    ++generation_;
    ++runs_;
    Post([this] {
        const ConversionOptions options = options_();
        if (items_.count() == 0) {
            Say(kNoFiles);
        } else if (OutputFolderIsMissing(options)) {
            Say(kNoFolder);
        } else if (options.ramp.isEmpty()) {
            Say(kEmptyRamp);
        } else if (options.width > kMaxTextWidth) {
            // Said once, before any picture fails for it.
            Say(TextWidthPastTheLimit(options.width));
        } else {
            BeginRun();
            return;
        }
        Finish(RunEnd::Refused);
    });
}

void ConversionJob::BeginRun() {
    const bool needsFolder =
        settings_.workingCopies || settings_.reduction == ReductionMethod::Helper;
    if (needsFolder) {
        privateFolder_ = platform::WorkingFolder::Make(
            NativePath(settings_.temporaryRoot).toStdString(), kPrivateFolderPrefix);
        if (!privateFolder_) {
            const QString reason = QString::fromStdString(platform::LastFailureText());
            Report(kPrepareRun, {}, reason,
                   QStringLiteral("Cannot make a temporary folder in \"%1\": %2")
                       .arg(settings_.temporaryRoot, reason));
            if (!aborted_) EndRun();
            return;
        }
    }
    count_ = items_.count();
    turn_ = 0;
    checkedAhead_ = CheckedAhead();
    runReduction_ = Reduction::None;
    names_ = ResultNames();
    aheadFacts_ = FolderFacts();
    writer_.BeginRun();
    FollowTheRamp();
    progressTimer_.start();
    BeginTurn();
}

// The reduction a picture is prepared with: the size choice when it asks for one, otherwise the
// one the run used last (choosing no reduction mid-run does not undo it, as in the design).
Reduction ConversionJob::EffectiveReduction(const ConversionOptions& options) const {
    return options.reduction != Reduction::None ? options.reduction : runReduction_;
}

// The batch bar's value at a picture's turn: the share of the run done with it.
int ConversionJob::BarValueAt(int position) const {
    return qRound(double(position) / count_ * 100.0);
}

ConversionJob::Picture* ConversionJob::Current() {
    const auto found = pictures_.find(turn_);
    return found == pictures_.end() ? nullptr : found->second.get();
}

void ConversionJob::BeginTurn() {
    if (ending_) return;
    // Stop asked while the last result was written: every picture had its turn, the run is done.
    if (stopAsked_ && turn_ < count_) {
        EndStopped();
        return;
    }
    ++turn_;
    rereads_ = 0;
    if (items_.countAtTurn) count_ = items_.countAtTurn(turn_);
    if (turn_ > count_) {
        EndRun();
        return;
    }
    if (turn_ == 1) TellBusy(true);
    const std::optional<QString> source = items_.itemAt(turn_);
    if (!source) {
        // The list was emptied under the run: one report, and the run ends.
        const QString reason = QStringLiteral("The list has no entry %1 any more.").arg(turn_);
        words_.Say(
            turn_, [this, reason] { Report(kReadEntry, {}, reason, reason); },
            [this] { EndRun(); });
        return;
    }
    ShowTurnStarted(*source);
    const ConversionOptions options = ChoicesFor(turn_, *source);
    if (settings_.skipUpToDate && SkippedAsUpToDate(*source, options)) return;
    FollowTheRamp();
    Picture* prepared = PreparedAheadStillValid(*source, options);
    runReduction_ = options.reduction;
    // A wait that began ahead of its turn counts from its turn, as any other wait does.
    if (prepared && prepared->wait) prepared->wait->CountFromNow();
    if (!prepared) Prepare(turn_, *source);
    PrepareAhead();
    if (Picture* current = Current(); current && current->ready) TakeReadyPicture();
}

// A picture whose own result is newer than it needs no run, as with cp -u and make; its result's
// name is claimed all the same, so a later picture of the same name never takes it.
bool ConversionJob::SkippedAsUpToDate(const QString& source, const ConversionOptions& options) {
    const Outcome<ResultPlace> place = Attempt([&] { return names_.Claim(options, source); });
    if (!place || !IsUpToDateResult(place.value())) return false;
    if (Picture* prepared = Current()) {
        if (prepared->wait) prepared->wait->Kill();
        prepared->progress->cancel.store(true);
        pictures_.erase(turn_);
    }
    writer_.DropAhead(turn_);
    TellThenEndTurn([this, source, path = place.value().path()] { emit skipped(source, path); });
    return true;
}

// The bars say which picture has its turn; the coloured view is emptied until it is drawn.
void ConversionJob::ShowTurnStarted(const QString& source) {
    barValue_ = BarValueAt(turn_);
    barCaption_ = ProcessingCaption(source);
    emit batchProgress(barValue_, barCaption_);
    emit rendered(ColouredText{QByteArrayLiteral("\r\n"), QImage(), QImage()});
}

// The picture prepared ahead for this turn, unless the list or the choices changed under it:
// then its work is stopped and dropped, and nothing is returned.
ConversionJob::Picture* ConversionJob::PreparedAheadStillValid(const QString& source,
                                                               const ConversionOptions& options) {
    Picture* prepared = Current();
    if (prepared && (prepared->source != source || IsStale(*prepared, options))) {
        if (prepared->wait) prepared->wait->Kill();
        prepared->progress->cancel.store(true);
        pictures_.erase(turn_);
        writer_.DropAhead(turn_);
        return nullptr;
    }
    return prepared;
}

// Pictures after the current one start their way while it is prepared, as far as settings allow.
// While its result is written it is prepared no more, and the next picture takes its place
// (with one picture in flight pictures stay strictly one after another).
void ConversionJob::PrepareAhead() {
    const bool placeFreed = writing_ && settings_.picturesInFlight > 1;
    const int last = qMin(count_, turn_ + settings_.picturesInFlight - (placeFreed ? 0 : 1));
    for (int position = turn_ + 1; position <= last; ++position) {
        if (pictures_.count(position)) continue;
        const std::optional<QString> source = items_.itemAt(position);
        // One that will likely be left out is decided in its turn, and prepared then if not.
        if (source && !LooksUpToDate(position, *source)) Prepare(position, *source);
    }
    PrepareSmallPicturesAhead(qMax(last, turn_) + 1);
}

// The small pictures right after those in flight (see JobSettings::SmallPicturesAhead), as many
// as their bounds allow; the first picture too large for them ends the stretch until it is in
// flight itself.
void ConversionJob::PrepareSmallPicturesAhead(int from) {
    const JobSettings::SmallPicturesAhead& bounds = settings_.smallPicturesAhead;
    if (bounds.pictures <= 0 || !settings_.opensSourcesFirst) return;
    // Filled again once half of it has had its turn: the walk along it is paid once in so many
    // turns, not at every turn (a million missing pictures would pay it a million times).
    if (int(pictures_.size()) > settings_.picturesInFlight + bounds.pictures / 2) return;
    qint64 sourceBytes = 0;
    qint64 drawnBytes = 0;
    int undrawn = 0;
    const int last = qMin(count_, from + bounds.pictures - 1);
    for (int position = from; position <= last; ++position) {
        if (const auto found = pictures_.find(position); found != pictures_.end()) {
            const Picture& picture = *found->second;
            sourceBytes += picture.sourceBytes();
            drawnBytes += picture.ready ? picture.drawnBytes() : 0;
            undrawn += picture.ready ? 0 : 1;
            if (drawnBytes > bounds.drawnBytes) return;
            continue;
        }
        // What a picture not drawn yet will hold is not known: the preparers each get the next
        // one queued, and more wait until those are drawn.
        if (undrawn >= 2 * settings_.picturesInFlight) return;
        const std::optional<QString> source = items_.itemAt(position);
        if (!source || LooksUpToDate(position, *source)) return;
        const OpeningCheck opening = CheckForTheStretch(position, *source);
        if (opening.size > bounds.pictureBytes || sourceBytes + opening.size > bounds.sourceBytes)
            return;
        sourceBytes += opening.size;
        ++undrawn;
        Prepare(position, *source, opening);
    }
}

// A picture left out of the stretch (too large, or the stretch's bytes used up) is not opened again
// at every turn: the stretch stops at it until it fits, or is in flight itself.
OpeningCheck ConversionJob::CheckForTheStretch(int position, const QString& source) {
    if (checkedAhead_.position != position || checkedAhead_.source != source)
        checkedAhead_ = {position, source, CheckOpening(source)};
    return checkedAhead_.check;
}

bool ConversionJob::LooksUpToDate(int position, const QString& source) {
    if (!settings_.skipUpToDate) return false;
    const Outcome<ResultPlace> place =
        Attempt([&] { return OutputPlaceFor(ChoicesFor(position, source), source, &aheadFacts_); });
    return place && IsUpToDateResult(place.value());
}

// The run's choices for one picture, as it takes them: the reduction kept from picture to
// picture, and with Keep Folders the folder its entry was added from as its tree's base.
ConversionOptions ConversionJob::ChoicesFor(int position, const QString& source) const {
    ConversionOptions choices = options_();
    choices.reduction = EffectiveReduction(choices);
    return ChoicesForEntry(choices, source,
                           items_.addedFrom ? items_.addedFrom(position) : QString());
}

// Whatever was made for a picture with some choices is made again for any other: every field
// counts, but the ramp, which is followed as a picture is drawn (and drawn again for, in its
// turn, when it changed), unless it changes the cells a width holds (its characters as wide as
// two columns, say): the picture is then scaled again.
bool ConversionJob::IsStale(const Picture& picture, const ConversionOptions& now) const {
    const ConversionOptions& then = picture.choices;
    if (CellsOf(then) == CellsOf(now)) return FollowedFrom(then, now) != now;
    return then != now;
}

void ConversionJob::Prepare(int position, const QString& source,
                            std::optional<OpeningCheck> opening) {
    auto picture = std::make_unique<Picture>();
    picture->position = position;
    // Only the stretch opens its pictures before preparing them.
    picture->inStretch = opening.has_value();
    picture->opening = std::move(opening);
    picture->serial = ++serials_;
    picture->source = source;
    if (auto facts = platform::FactsOf(NativePath(source).constData()); facts && facts->regularFile)
        picture->fileBeforeReading = facts;
    picture->preparedAhead = position != turn_;
    picture->choices = ChoicesFor(position, source);
    if (!settings_.convertsNamesWithoutExtension && HasNoExtension(source)) {
        // No working copy is made for it, so nothing can be loaded: it fails in its turn.
        const int serial = picture->serial;
        pictures_[position] = std::move(picture);
        FailLater(position, serial, kLoad, kNoExtension);
        return;
    }
    const bool helperReduces = picture->choices.reduction != Reduction::None &&
                               settings_.reduction == ReductionMethod::Helper;
    if (settings_.workingCopies || helperReduces) {
        // Each preparation has a folder of its own, so its copy keeps the name "temp.EXT" (or
        // "temp") and nothing but this preparation ever removes it (a picture prepared again while
        // its first preparation still runs gets another folder). The folder is made with the copy,
        // on the preparation's thread.
        const QString folder = PathFromNative(QByteArray::fromStdString(privateFolder_->path())) +
                               kSeparator + QString::number(picture->serial);
        picture->workingCopy = folder + kSeparator + WorkingCopyName(source);
    }
    Picture& added = *(pictures_[position] = std::move(picture));
    if (helperReduces) {
        CopyStage(added);
    } else {
        LoadAndRenderStage(added, !added.workingCopy.isEmpty());
    }
}

void ConversionJob::CopyStage(Picture& picture) {
    OnWorker<Outcome<void>>(
        picture.position,
        [source = picture.source, copy = picture.workingCopy] {
            return MakeWorkingCopy(source, copy);
        },
        [this](Picture& copied, const Outcome<void>& copy) {
            if (copy) {
                ReduceStage(copied);
            } else {
                StageFailed(copied, copy);
            }
        });
}

void ConversionJob::ReduceStage(Picture& picture) {
    const int position = picture.position;
    const int serial = picture.serial;
    RunAndWait::Request request{settings_.helperPath,
                                ResizeArguments(picture.choices.reduction, picture.workingCopy),
                                ProcessingCaption(picture.source), BarValueAt(position), count_};
    picture.wait = std::make_unique<RunAndWait>(request, settings_.timings);
    // What the wait shows is seen only in the picture's turn.
    connect(picture.wait.get(), &RunAndWait::captionChanged, this,
            [this, position](const QString& caption) {
                if (position != turn_) return;
                barCaption_ = caption;
                emit batchProgress(barValue_, barCaption_);
            });
    connect(picture.wait.get(), &RunAndWait::barValueChanged, this, [this, position](double value) {
        // Each step is shown once: the bar's first step is where it stands already.
        if (position != turn_ || qRound(value) == barValue_) return;
        barValue_ = qRound(value);
        emit batchProgress(barValue_, barCaption_);
    });
    connect(picture.wait.get(), &RunAndWait::finished, this,
            [this, position, serial, stillThisRun = StillThisRun()](qint32 result,
                                                                    const Outcome<void>& reduced) {
                if (!stillThisRun()) return;
                Post([this, position, serial, result, reduced] {
                    const auto found = pictures_.find(position);
                    if (found == pictures_.end() || found->second->serial != serial) return;
                    Reduced(*found->second, result, reduced);
                });
            });
    picture.wait->Start();
}

void ConversionJob::Reduced(Picture& picture, qint32 result, const Outcome<void>& reduced) {
    picture.wait.release()->deleteLater();
    if (reduced) {
        LoadAndRenderStage(picture, false);
        return;
    }
    // A picture the helper cannot read is no picture: reported as loading would report it, with
    // the source's name and the helper's reason.
    StageFailed(picture, result == resizehelper::kUnreadable ? kLoad : kResize, reduced.failure());
}

// Copying (when asked), loading and rendering are one piece of work on a worker thread.
void ConversionJob::LoadAndRenderStage(Picture& picture, bool makeCopy) {
    if (settings_.opensSourcesFirst && !makeCopy) {
        if (!picture.opening) picture.opening = CheckOpening(picture.source);
        if (picture.opening->refusal) {
            StageFailed(picture, kLoad, *picture.opening->refusal);
            return;
        }
    }
    PreparationRequest request;
    request.source = picture.source;
    request.workingCopy = picture.workingCopy;
    request.makeCopy = makeCopy;
    request.load =
        LoadRequestFor(picture.workingCopy.isEmpty() ? picture.source : picture.workingCopy,
                       picture.choices, settings_.reduction != ReductionMethod::InProcess);
    request.style = DrawingStyleOf(picture.choices);
    request.style.keepsColours = !settings_.showsNoColours;
    request.renderHelpers = &preparers_;
    picture.progress = std::make_shared<RenderProgress>();
    OnWorker<Prepared>(
        picture.position,
        [request, progress = picture.progress, ramp = liveRamp_] {
            return PreparePicture(
                request, [ramp] { return ramp->Get(); }, *progress);
        },
        [this](Picture& preparing, const Prepared& prepared) {
            preparing.loaded = prepared.loaded;  // drawn again if the ramp was to blame
            preparing.loadedGrid = prepared.grid;
            DrawingDone(preparing, prepared.drawn);
        });
}

// Draws a picture already loaded again (its ramp changed while it waited for its turn).
void ConversionJob::RenderStage(Picture& picture) {
    writer_.DropAhead(picture.position);
    picture.progress = std::make_shared<RenderProgress>();
    DrawingStyle style = DrawingStyleOf(picture.choices, picture.loadedGrid);
    style.keepsColours = !settings_.showsNoColours;
    OnWorker<Outcome<Drawn>>(
        picture.position,
        [loaded = picture.loaded, progress = picture.progress, ramp = liveRamp_,
         helpers = &preparers_, style] {
            return RenderColoured(
                loaded, [ramp] { return ramp->Get(); }, *progress, helpers, style);
        },
        [this](Picture& rendering, const Outcome<Drawn>& drawn) { DrawingDone(rendering, drawn); });
}

// A picture's drawing has come: it is ready for its turn, or failed where the failure says.
void ConversionJob::DrawingDone(Picture& picture, const Outcome<Drawn>& drawn) {
    if (!drawn) {
        StageFailed(picture, drawn);
        return;
    }
    picture.coloured = drawn.value().coloured;
    picture.firstRamp = drawn.value().firstRamp;
    PictureReady(picture.position);
}

template <typename T>
void ConversionJob::StageFailed(Picture& picture, const Outcome<T>& failed) {
    StageFailed(picture, failed.label(), failed.failure());
}

void ConversionJob::StageFailed(Picture& picture, int label, const QString& reason) {
    picture.failure =
        JobFailure{label, picture.source, reason, Describe(label, picture.source, reason)};
    if (!picture.workingCopy.isEmpty()) RemoveWorkingCopy(picture.workingCopy);
    PictureReady(picture.position);
}

void ConversionJob::PictureReady(int position) {
    Picture& picture = *pictures_.at(position);
    picture.ready = true;
    if (position == turn_) {
        TakeReadyPicture();
    } else if (writer_.writesAhead() && !picture.failure && !picture.inStretch) {
        WriteAhead(picture);
    }
}

// Results sync side by side this way, while their renames stay in list order: whatever a crash
// leaves is the list's first results, each complete.
void ConversionJob::WriteAhead(Picture& picture) {
    const ConversionOptions options = ChoicesFor(picture.position, picture.source);
    // Made with other choices than the ones it was drawn with: written in its turn.
    if (IsStale(picture, options)) return;
    const Outcome<ResultPlace> named =
        Attempt([&] { return OutputPlaceFor(options, picture.source, &aheadFacts_); });
    if (!named) return;  // told in its turn
    writer_.WriteAhead(
        picture.position, options, named.value(),
        ResultInPieces(*picture.coloured, StyleOf(options), FileNameOf(picture.source)));
}

void ConversionJob::TakeReadyPicture() {
    Picture& picture = *Current();
    // A drawing that failed ahead of its turn failed under the choices of its time (an emptied
    // ramp box, say): drawn again under those of its turn before anything is said.
    if (picture.failure && picture.preparedAhead && picture.failure->label == kRender &&
        !picture.loaded.isNull()) {
        picture.failure.reset();
        picture.preparedAhead = false;
        picture.ready = false;
        RenderStage(picture);
        return;
    }
    if (picture.failure) {
        const JobFailure failure = *picture.failure;
        pictures_.erase(turn_);
        TellThenEndTurn([this, failure] { emit failed(failure); });
        return;
    }
    // A picture drawn ahead of its turn used the ramp of its time: drawn again when another
    // ramp holds now.
    if (picture.preparedAhead &&
        (picture.progress->rampChanged.load() || picture.firstRamp != liveRamp_->Get())) {
        picture.preparedAhead = false;
        picture.ready = false;
        RenderStage(picture);
        return;
    }
    ShowPictureProgress();
    emit rendered(*picture.coloured);
    emit drawn(picture.source, *picture.coloured);
    WriteResult(picture);
}

// A picture whose file changed after it was read (written over while it waited for its turn) is
// read again, so that no result holds an older picture's art dated after the new one, which -u
// would then trust. One that keeps changing fails after a few readings.
bool ConversionJob::ReadAgainIfChanged(Picture& picture) {
    constexpr int kMaxRereads = 3;
    if (!picture.fileBeforeReading) return false;
    const std::optional<platform::PathFacts> now =
        platform::FactsOf(NativePath(picture.source).constData());
    const platform::PathFacts& then = *picture.fileBeforeReading;
    if (!now || (now->device == then.device && now->inode == then.inode && now->size == then.size &&
                 now->modifiedNs == then.modifiedNs))
        return false;
    const QString source = picture.source;
    pictures_.erase(turn_);
    writer_.DropAhead(turn_);
    if (rereads_ >= kMaxRereads) {
        const QString reason = QStringLiteral("it kept changing while it was converted");
        TellThenEndTurn([this, source, reason] {
            Report(kLoad, source, reason, Describe(kLoad, source, reason));
        });
        return true;
    }
    ++rereads_;
    Prepare(turn_, source);
    return true;
}

void ConversionJob::WriteResult(Picture& picture) {
    if (ReadAgainIfChanged(picture)) return;
    const ConversionOptions options = ChoicesFor(picture.position, picture.source);
    const QString source = picture.source;
    // Made as it is written, on the writer's thread, from the rendering it shares.
    BytesInPieces result = ResultInPieces(*picture.coloured, StyleOf(options), FileNameOf(source));
    const Outcome<ResultPlace> named = Attempt([&] { return names_.Claim(options, source); });
    if (!named) {
        pictures_.erase(turn_);
        TellThenEndTurn([this, source, reason = named.failure()] {
            Report(kWrite, source, reason,
                   QStringLiteral("Cannot write the result of \"%1\": %2").arg(source, reason));
        });
        return;
    }
    const ResultPlace place = named.value();
    pictures_.erase(turn_);  // its memory is not needed while the result is written
    writing_ = true;
    PrepareAhead();
    words_.AwaitPlacement(turn_);
    writer_.Write(
        turn_, options, place, std::move(result), StillWriting(),
        [this] {
            Post([this] {
                writing_ = false;
                EndTurn();
            });
        },
        [this, position = turn_, source, path = place.path()](const Outcome<void>& written) {
            Post([this, position, source, path, written] {
                words_.Placed(position, [this, source, path, written] {
                    TellWritten(source, path, written);
                });
            });
        });
}

void ConversionJob::TellWritten(const QString& source, const QString& path,
                                const Outcome<void>& written) {
    if (written) {
        ++resultsTold_;
        emit this->written(source, path);
    } else {
        Report(kWrite, source, written.failure(), written.failure());
    }
}

// Back to the event loop between pictures, so the window repaints and takes input.
void ConversionJob::EndTurn() {
    ++turnsEnded_;
    QTimer::singleShot(0, this, [this, stillThisRun = StillThisRun()] {
        if (stillThisRun()) Post([this] { BeginTurn(); });
    });
}

// Stops every picture still on its way and removes the run's temporary files.
void ConversionJob::StopPictures() {
    progressTimer_.stop();
    for (auto& [position, picture] : pictures_) {
        picture->progress->cancel.store(true);
        if (picture->wait) picture->wait->Kill();
    }
    pictures_.clear();
    writer_.DropAllAhead();
    privateFolder_.reset();
}

void ConversionJob::ShowIdleBars() {
    barValue_ = 0;
    barCaption_ = kIdleBarCaption;
    emit batchProgress(barValue_, barCaption_);
    emit pictureProgress(0);
}

// The busy pointer is held from the first turn to the run's end; a run that never had a turn
// never took it.
void ConversionJob::TellBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged(busy);
}

void ConversionJob::EndRun() {
    ending_ = true;
    StopPictures();
    words_.AfterEverythingSaid([this] {
        TellBusy(false);
        ShowIdleBars();
        Say(kDone);
        if (!aborted_) Finish(RunEnd::Done);
    });
}

void ConversionJob::Stop() {
    if (!running_ || stopAsked_) return;
    stopAsked_ = true;
    // A result on its way is completed first: its turn's end stops the run. When every picture
    // has had its turn the run ends as done.
    Post([this] {
        if (running_ && !ending_ && !writing_ && stopAsked_ && turnsEnded_ < count_) EndStopped();
    });
}

// What the abandoned pictures still tell is not heard; the results already written are put in
// place and told first.
void ConversionJob::EndStopped() {
    ending_ = true;
    ++generation_;
    StopPictures();
    words_.AfterEverythingSaid([this] {
        TellBusy(false);
        ShowIdleBars();
        Say(QStringLiteral("Stopped after %1 of %2 pictures.").arg(words_.said()).arg(count_));
        if (!aborted_) Finish(RunEnd::Stopped);
    });
}

void ConversionJob::Finish(RunEnd end) {
    running_ = false;
    end_ = end;
    emit finished();
}

void ConversionJob::ShowPictureProgress() {
    const Picture* picture = Current();
    if (!picture) return;
    const int total = picture->progress->rowsTotal.load(std::memory_order_relaxed);
    if (total > 0)
        emit pictureProgress(qRound(
            double(picture->progress->rowsDone.load(std::memory_order_relaxed)) / total * 100.0));
}

void ConversionJob::FollowTheRamp() {
    liveRamp_->Set(options_().ramp);
}

int ConversionJob::WaitForWrites() {
    return writer_.WaitForWrites() - resultsTold_;
}

void ConversionJob::Abort() {
    aborted_ = true;
    ++generation_;
    ++runs_;
    steps_.clear();
    words_.Clear();
    writer_.PlaceWaitingNow();  // put in place, told to nobody
    StopPictures();
    running_ = false;
    busy_ = false;  // nothing more is told
}

}  // namespace glyphcaster
