/*
 * Converts each listed picture into a text file, one picture at a time, as a chain of event-loop
 * steps. Start checks the list, the output folder and the ramp, and StartImages makes a private
 * temporary folder. Then NextImage, BeginImage, an optional ReduceCopy through the helper process,
 * LoadAndRender and OnRendered handle one picture, and WriteOutput queues its file and moves on to
 * the next. Copying, loading and rendering run on the global worker pool and writing runs on the
 * run's single-thread pool; each hands its result back to this object's thread. The cancel flag
 * and the row counters are shared with the renderer through shared pointers, and the run ends only
 * when every picture has been seen and every queued write has reported back.
 */
#include "convert/conversionrun.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "convert/pictureloader.h"

namespace glyphcaster {

namespace {
// The labels the error report names for the run's statements.
enum Label {
    kPrepareRun = 106,
    kReadSource = 110,
    kResize = 126,
    kLoad = 128,
    kRender = 130,
    kWrite = 138,
};

const QString kNoFiles = QStringLiteral("No files added.");
const QString kNoFolder = QStringLiteral("Folder does not exist. Please select another folder.");
const QString kEmptyRamp =
    QStringLiteral("The character ramp is empty. Please pick or type the characters to draw with.");
const QString kDone = QStringLiteral("Done.");
const QString kIdleCaption = QStringLiteral("Progress Bar");
// The progress timer reads the renderer's row counters this often, about 25 times a second,
// instead of the renderer signalling each row.
constexpr int kProgressIntervalMs = 40;

void ShowPlainMessage(Dialogs& dialogs, const QString& text) {
    dialogs.ShowMessage({QString(), text, MessageIcon::None, MessageButtons::Ok});
}

// Runs work on a worker thread and hands its result back on the run's own thread; nothing
// comes back once the run is gone.
template <typename Work, typename Then>
void OnWorker(QObject* context, Work work, Then then) {
    QtConcurrent::run(std::move(work)).then(context, std::move(then));
}

void MakeWorkingCopy(const QString& source, const QString& copy) {
    // A copy left by an earlier picture must never stand in for this one.
    DeleteFileQuietly(copy);
    try {
        CopyFileChecked(source, copy);
    } catch (...) {
        // A copy that fails leaves no working copy; loading reports it.
    }
}
}  // namespace

struct ConversionRun::RenderResult {
    QImage picture;
    std::optional<QByteArray> text;
    QString loadFailure;
    QString renderFailure;
};

// Splits the file name at every dot and joins all but the last piece: "a.b.png" gives "a.b.txt". A
// name with no dot is one piece, so nothing is joined, chop leaves the empty name as it is, and
// the result is ".txt".
QString OutputFileName(const QString& source) {
    const QStringList pieces = FileNameOf(source).split(u'.');
    QString name;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) name += pieces.at(i) + u'.';
    name.chop(1);
    return name + QStringLiteral(".txt");
}

QString TemporaryRoot() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

ConversionRun::ConversionRun(ConversionHost& host, Dialogs& dialogs,
                             std::shared_ptr<const SharedRamp> ramp,
                             const ConversionSettings& settings, QObject* parent)
    : QObject(parent),
      host_(host),
      dialogs_(dialogs),
      ramp_(std::move(ramp)),
      settings_(settings),
      steps_(dialogs, ReportLocation::Convert) {
    // With one writer thread, writes run in the order they were queued, which WriteOutput relies
    // on when two results share a path.
    writer_.setMaxThreadCount(1);
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &ConversionRun::ShowImageProgress);
}

ConversionRun::~ConversionRun() {
    Abort();
}

void ConversionRun::Start() {
    // A second Start while a run is going does nothing.
    if (busy_) return;
    busy_ = true;
    if (host_.ItemCount() == 0) {
        ShowPlainMessage(dialogs_, kNoFiles);
        ClearBusy();
        return;
    }
    // The output folder must exist unless results go beside their sources, so with Neither chosen
    // it is still checked.
    if (!(FolderExists(host_.OutputFolderText()) == true ||
          host_.ChosenOutput() == OutputChoice::BesideSource)) {
        ShowPlainMessage(dialogs_, kNoFolder);
        ClearBusy();
        return;
    }
    // The ramp is checked only here; during the run the renderer fetches it through the shared
    // holder.
    if (ramp_->Get().isEmpty()) {
        ShowPlainMessage(dialogs_, kEmptyRamp);
        ClearBusy();
        return;
    }
    StartImages();
}

void ConversionRun::StartImages() {
    // Clears a cancel left by an earlier Abort, since NextImage, OnRendered and the renderer all
    // stop on it.
    cancel_->store(false);
    const bool prepared = steps_.Run(kPrepareRun, [this] {
        // Every working copy lives in this folder, and the folder is removed with its contents
        // when privateFolder_ is reset in EndRun or Abort.
        privateFolder_ = std::make_unique<QTemporaryDir>(settings_.temporaryRoot +
                                                         QStringLiteral("/glyphcaster-XXXXXX"));
        if (!privateFolder_->isValid())
            throw Failure(QStringLiteral("Cannot make a temporary folder in \"%1\": %2")
                              .arg(settings_.temporaryRoot, privateFolder_->errorString()));
    });
    if (!prepared) {
        EndRun();
        return;
    }
    count_ = host_.ItemCount();
    position_ = 0;
    imagesDone_ = false;
    // The reduction starts at None for each run; BeginImage may set it, and it then stays for
    // later pictures.
    reduction_ = Reduction::None;
    NextImage();
}

void ConversionRun::NextImage() {
    if (Aborted()) return;
    ++position_;
    // position_ counts from 1, so going past count_ means every picture has been seen; count_ is
    // the count taken when the run started.
    if (position_ > count_) {
        imagesDone_ = true;
        if (pendingWrites_ == 0) EndRun();  // otherwise the last write ends the run
        return;
    }
    // Back to the event loop between pictures, so the window repaints and takes input.
    QTimer::singleShot(0, this, &ConversionRun::BeginImage);
}

void ConversionRun::BeginImage() {
    host_.SetBusyPointer(true);
    const std::optional<QString> source = host_.ItemText(position_);
    // An entry removed since the run began is reported and skipped, and the run goes on.
    if (!source) {
        steps_.Report(kReadSource,
                      QStringLiteral("The list has no entry %1 any more.").arg(position_));
        NextImage();
        return;
    }
    source_ = *source;
    // Batch progress is the share of pictures begun: picture 2 of 4 shows 50.
    host_.SetBatchValue(double(position_) / count_ * 100.0);
    host_.SetBatchCaption(QStringLiteral("Processing: ") + FileNameOf(source_));
    const QString base = StripExtension(FileNameOf(source_));
    // Every picture uses the same working-copy name in the private folder, keeping only the
    // source's extension, which is why MakeWorkingCopy deletes an old copy first.
    workingCopy_ = privateFolder_->path() + QStringLiteral("/temp.") + ExtensionOf(source_);
    // Used as the path only when the output choice is Neither (see WriteOutput).
    defaultOutput_ = FolderOf(source_) + kSeparator + base + QStringLiteral(".txt");
    // The size choice is read as the picture starts; without a reduction, copying, loading and
    // rendering are one piece of work on the worker thread.
    const Reduction chosen = host_.ChosenReduction();
    // A None read for a later picture keeps the last chosen reduction, so once a reduction is
    // chosen it applies to the rest of the run.
    if (chosen != Reduction::None) reduction_ = chosen;
    if (reduction_ == Reduction::None) {
        LoadAndRender(WorkingCopy::Make);
        return;
    }
    // With a reduction, the copy is made on the worker first, and ReduceCopy then runs the helper
    // on it back on this thread.
    OnWorker(
        this, [source = source_, copy = workingCopy_] { MakeWorkingCopy(source, copy); },
        [this] { ReduceCopy(); });
}

void ConversionRun::ReduceCopy() {
    if (!IsExistingFile(workingCopy_)) {
        // Nothing to reduce: loading reports the missing picture.
        LoadAndRender(WorkingCopy::Ready);
        return;
    }
    RunAndWait::Request request{settings_.helperPath, ResizeArguments(reduction_, workingCopy_),
                                QStringLiteral("Processing: ") + FileNameOf(source_),
                                static_cast<int>(double(position_) / count_ * 100.0), count_};
    resize_ = std::make_unique<RunAndWait>(request, host_, settings_.timings);
    connect(resize_.get(), &RunAndWait::Finished, this, [this](const ResizeOutcome& outcome) {
        // The helper object is still delivering this signal, so it is released and freed later by
        // the event loop instead of destroyed here; resize_ is then empty, so Abort no longer
        // reaches it.
        resize_.release()->deleteLater();
        if (!outcome.failure.isEmpty()) {
            steps_.Report(kResize, outcome.failure + QStringLiteral(" (") + source_ + u')');
            SkipImage();
            return;
        }
        LoadAndRender(WorkingCopy::Ready);
    });
    resize_->Start();
}

void ConversionRun::LoadAndRender(WorkingCopy workingCopy) {
    host_.ClearColouredView();
    rowsDone_->store(0);
    rowsTotal_->store(0);
    progressTimer_.start();
    // An empty source tells the worker that the copy is already made and reduced, so it must not
    // be copied over again.
    const QString source = workingCopy == WorkingCopy::Make ? source_ : QString();
    const QString copy = workingCopy_;
    RenderHooks hooks;
    // The ramp is fetched from the shared holder each time the renderer asks, not copied here.
    hooks.ramp = [ramp = ramp_] { return ramp->Get(); };
    // Stores the total before the rows done; ShowImageProgress divides only when the total is
    // above zero.
    hooks.rowDone = [done = rowsDone_, total = rowsTotal_](int rows, int all) {
        total->store(all, std::memory_order_relaxed);
        done->store(rows, std::memory_order_relaxed);
    };
    hooks.cancel = cancel_.get();
    OnWorker(
        this,
        [source, copy, hooks] {
            if (!source.isEmpty()) MakeWorkingCopy(source, copy);
            // The result goes back through a shared pointer.
            auto result = std::make_shared<RenderResult>();
            try {
                result->picture = LoadPicture(copy);
            } catch (const Failure& failure) {
                result->loadFailure = failure.description();
            } catch (const std::exception& error) {
                result->loadFailure = QStringLiteral("Cannot load the picture \"%1\": %2")
                                          .arg(copy, QString::fromLocal8Bit(error.what()));
            }
            if (result->loadFailure.isEmpty()) {
                try {
                    result->text = RenderText(result->picture, hooks);
                } catch (const Failure& failure) {
                    result->renderFailure = failure.description();
                } catch (const std::exception& error) {
                    result->renderFailure = QStringLiteral("Cannot render \"%1\": %2")
                                                .arg(copy, QString::fromLocal8Bit(error.what()));
                }
            }
            // The copy is deleted whether loading or rendering failed or succeeded.
            DeleteFileQuietly(copy);
            return result;
        },
        [this](const std::shared_ptr<RenderResult>& result) { OnRendered(result); });
}

void ConversionRun::OnRendered(const std::shared_ptr<RenderResult>& result) {
    // Shows the counters once more after stopping the timer, so the bar ends on the last rows the
    // renderer stored.
    progressTimer_.stop();
    ShowImageProgress();
    // After Abort, nothing more is shown, reported or written for this picture.
    if (Aborted()) return;
    if (!result->loadFailure.isEmpty()) {
        // The failure names the private working copy; putting the source's path in its place makes
        // the report name the user's file.
        steps_.Report(kLoad, result->loadFailure.replace(workingCopy_, source_));
        SkipImage();
        return;
    }
    // Having no text counts as a failure even when no failure description was set.
    if (!result->renderFailure.isEmpty() || !result->text) {
        steps_.Report(kRender, result->renderFailure);
        SkipImage();
        return;
    }
    host_.ShowColouredText({*result->text, result->picture});
    WriteOutput(*result->text);
}

void ConversionRun::WriteOutput(const QByteArray& text) {
    const QString name = OutputFileName(source_);
    QString path = defaultOutput_;
    switch (host_.ChosenOutput()) {
        case OutputChoice::Folder:
            path = CollapseSeparators(host_.OutputFolderText() + kSeparator + name);
            break;
        case OutputChoice::BesideSource:
            path = CollapseSeparators(FolderOf(source_) + kSeparator + name);
            break;
        case OutputChoice::Neither:
            break;
    }
    // Results are written one after another on their own thread, so writing (and syncing) one
    // overlaps with preparing the next picture, and a later result for the same path still lands
    // last.
    ++pendingWrites_;
    // text and path are captured by value, so the write does not depend on the run's later state.
    QtConcurrent::run(&writer_, [text, path]() -> QString {
        try {
            WriteTextFile(text, path);
            return {};
        } catch (const Failure& failure) {
            return failure.description();
        } catch (const std::exception& error) {
            return QStringLiteral("Cannot write \"%1\": %2")
                .arg(path, QString::fromLocal8Bit(error.what()));
        }
    }).then(this, [this](const QString& failure) {
        // The run ends here when every picture has already passed through NextImage and this was
        // the last write outstanding.
        --pendingWrites_;
        if (!failure.isEmpty()) steps_.Report(kWrite, failure);
        if (imagesDone_ && pendingWrites_ == 0) EndRun();
    });
    // The next picture starts without waiting for this write.
    NextImage();
}

void ConversionRun::SkipImage() {
    // Removes whatever copy the failed step left before moving on.
    DeleteFileQuietly(workingCopy_);
    NextImage();
}

void ConversionRun::EndRun() {
    privateFolder_.reset();
    host_.SetBusyPointer(false);
    host_.SetBatchValue(0);
    host_.SetBatchCaption(kIdleCaption);
    host_.SetImageProgress(0);
    // Done is shown even when pictures were reported and skipped, or when preparing the run
    // failed.
    ShowPlainMessage(dialogs_, kDone);
    ClearBusy();
}

void ConversionRun::ClearBusy() {
    // Finished is emitted on every way out of a run, including Start's refusals.
    busy_ = false;
    emit Finished();
}

void ConversionRun::ShowImageProgress() {
    const int total = rowsTotal_->load(std::memory_order_relaxed);
    // Shows rows done as a percentage: 30 of 120 rows gives 25.
    if (total > 0)
        host_.SetImageProgress(double(rowsDone_->load(std::memory_order_relaxed)) / total * 100.0);
}

void ConversionRun::Abort() {
    // The flag stops the renderer through hooks.cancel and makes NextImage and OnRendered stop.
    // Abort neither clears busy_ nor emits Finished.
    cancel_->store(true);
    progressTimer_.stop();
    // The helper is killed before its object is destroyed.
    if (resize_) resize_->Kill();
    resize_.reset();
    privateFolder_.reset();
}

}  // namespace glyphcaster
