// The command line's run: pictures gathered, the job driven, progress and failures told.
#include "cli/clirun.h"

#include <chrono>
#include <mutex>
#include <string>

#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/processes.h"
#include "common/platform/signals.h"
#include "common/platform/terminals.h"
#include "common/printabletext.h"
#include "convert/conversionjob.h"
#include "convert/formats.h"

namespace glyphcaster::cli {

namespace {

// Held while a piece of a result goes to standard output. Once a stop is asked for no piece
// follows, so what the interrupt writes last comes last.
std::timed_mutex standardOutput;

void WriteToStandardOutput(const BytesInPieces& result) {
    result([](const char* data, qsizetype size) {
        const std::lock_guard<std::timed_mutex> piece(standardOutput);
        if (platform::StopRequested().load())
            throw std::runtime_error("standard output ends: stopped");
        if (std::fwrite(data, 1, size_t(size), stdout) != size_t(size) || std::fflush(stdout) != 0)
            throw std::runtime_error("cannot write to standard output");
    });
}

}  // namespace

CliConversion::CliConversion(const CliOptions& options, std::unique_ptr<PictureSource> pictures,
                             std::FILE* errors, bool errorsAreATerminal, bool artThroughAPipe,
                             QObject* parent)
    : QObject(parent),
      options_(options),
      pictures_(std::move(pictures)),
      errors_(errors),
      progress_(errors, errorsAreATerminal && !options.quiet && !options.toStandardOutput),
      artThroughAPipe_(artThroughAPipe) {
    clock_.start();
    JobSettings settings;
    settings.picturesInFlight = options_.jobs;
    settings.resultGroups.results = options_.resultsPerGroup;
    settings.workingCopies = false;
    settings.convertsNamesWithoutExtension = true;  // named NAME.txt (see keepUndottedNames)
    settings.reduction = ReductionMethod::InProcess;
    settings.opensSourcesFirst = true;
    settings.smallPicturesAhead.pictures = SmallPicturesAhead(options_.jobs);
    settings.showsNoColours = true;  // only the results are written, in their formats' colours
    if (options_.toStandardOutput) {
        settings.writeResult = [](const BytesInPieces& result, const ResultPlace&) {
            WriteToStandardOutput(result);
        };
        settings.writesWithoutWaiting = platform::StandardOutputNeverWaits();
    }
    settings.skipUpToDate = options_.update && !options_.toStandardOutput;
    const ConversionOptions conversion = options_.conversion;
    job_ = std::make_unique<ConversionJob>(
        ItemSource{[this] {
                       const int count = pictures_->Count();
                       TellProblems();
                       return count;
                   },
                   [this](int position) {
                       const std::optional<QString> picture = pictures_->At(position);
                       TellProblems();
                       return picture;
                   },
                   [this](int position) { return pictures_->AddedFromAt(position); },
                   pictures_->streamed() ? std::function<int(int)>([this](int turn) {
                       const int count = pictures_->CountThrough(turn);
                       TellProblems();
                       return count;
                   })
                                         : nullptr},
        [conversion] { return conversion; }, settings);
    connect(job_.get(), &ConversionJob::failed, this, [this](const JobFailure& failure) {
        // A result cut short by Ctrl-C (written here, to a file) is no failure of its picture:
        // the run is ending, and its last line says it was interrupted.
        if (platform::StopRequested().load()) return;
        ++failed_;
        ++done_;
        progress_.Say(
            QStringLiteral("glyphcaster-cli: %1: %2")
                .arg(failure.source.isEmpty() ? QStringLiteral("-") : QuotedName(failure.source),
                     PrintableText(failure.reason)));
        progress_.Show(done_, TotalForProgress());
    });
    // The job's checks before a run end it with a message; "Done." is the only one of success.
    connect(job_.get(), &ConversionJob::message, this, [this](const QString& text) {
        if (text == QLatin1String("Done.")) return;
        ++failed_;
        progress_.Say(QStringLiteral("glyphcaster-cli: ") + PrintableText(text));
    });
    connect(job_.get(), &ConversionJob::written, this, [this] {
        ++converted_;
        progress_.Show(++done_, TotalForProgress());
    });
    connect(job_.get(), &ConversionJob::skipped, this, [this](const QString& source) {
        TellSkipped(source, QStringLiteral("its result is newer"));
        progress_.Show(++done_, TotalForProgress());
    });
    connect(job_.get(), &ConversionJob::finished, this, [this] { End(); });
    // Results written while the input brings nothing new are put in place before it is awaited.
    pictures_->BeforeWaiting([this] { job_->PlaceWaitingResults(); });
}

// The last line says what was done, terminal or not, so a task's log always tells. Art sent to
// standard output is ended first: a pager has it all before the line is said. Art that goes
// through a pipe to a program that shows it on this terminal (head, less) would have the line
// drawn wherever that program has come to: a run where all went well then says nothing, as cat
// and head say nothing.
void CliConversion::End(int exitCode) {
    if (ended_) return;
    ended_ = true;
    // Ctrl-C while the input was read ends the reading, and with it the run: an interrupt all the
    // same, whichever is told first.
    if (platform::StopRequested().load()) exitCode = kInterrupted;
    progress_.Clear();
    if (options_.toStandardOutput) {
        platform::RestoreEchoOnOutputTerminal();
        platform::EndStandardOutput();
    }
    if (exitCode < 0)
        exitCode = !pictures_->refusal().isEmpty() ? kWrongUsage
                   : failed_ > 0                   ? kSomeFailed
                                                   : kAllConverted;
    const bool silentSuccess = artThroughAPipe_ && exitCode == kAllConverted;
    if (!options_.quiet && !silentSuccess) {
        QString line = QStringLiteral("glyphcaster-cli: %1 converted, ").arg(converted_);
        if (options_.update || skipped_ > 0) line += QStringLiteral("%1 skipped, ").arg(skipped_);
        line += QStringLiteral("%1 failed, %2 s")
                    .arg(failed_)
                    .arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1);
        if (exitCode == kInterrupted) line += QStringLiteral(", interrupted");
        progress_.Say(line);
    }
    emit finished(exitCode);
}

CliConversion::~CliConversion() = default;

void CliConversion::Start() {
    const int count = pictures_->Count();
    TellProblems();
    if (count == 0 && !pictures_->refusal().isEmpty()) {
        // Refused before anything was found: wrong usage, said alone, as any other.
        ended_ = true;
        emit finished(kWrongUsage);
        return;
    }
    if (count == 0 && platform::StopRequested().load()) {
        End(kInterrupted);
        return;
    }
    if (count == 0) {
        // Nothing matched is a failure to say so: a mistyped extension must not look like success.
        // A folder that could not be read has said why already.
        if (failed_ == 0) progress_.Say(QStringLiteral("glyphcaster-cli: no pictures to convert"));
        End(kSomeFailed);
        return;
    }
    progress_.Show(0, TotalForProgress());
    job_->Start();
}

void CliConversion::TellProblems() {
    for (const QString& problem : pictures_->TakeProblems()) {
        ++failed_;
        progress_.Say(QStringLiteral("glyphcaster-cli: ") + problem);
    }
    for (const LeftOutEntry& entry : pictures_->TakeLeftOut())
        TellSkipped(entry.path, entry.reason);
    if (!pictures_->refusal().isEmpty() && !refusalTold_) {
        refusalTold_ = true;
        progress_.Say(QStringLiteral("glyphcaster-cli: ") + pictures_->refusal());
    }
}

void CliConversion::TellSkipped(const QString& path, const QString& reason) {
    ++skipped_;
    if (options_.listSkipped)
        progress_.Say(
            QStringLiteral("glyphcaster-cli: skipped %1: %2").arg(QuotedName(path), reason));
}

int CliConversion::TotalForProgress() const {
    return pictures_->complete() ? pictures_->found() : -1;
}

void CliConversion::Interrupt() {
    if (ended_) return;
    // A result on its way to standard output cannot be taken back, and a reader that stopped
    // reading would keep its write waiting for ever: the program ends at once.
    if (options_.toStandardOutput) {
        // Colours end with the art, and on a terminal its line too: the prompt after it is not
        // drawn in the picture's colours or in its row. The piece being written is let through
        // first, for a moment at most.
        const bool coloured =
            SetsTheTerminalIn(options_.conversion.format, options_.conversion.colours);
        if (coloured || platform::StandardOutputIsATerminal()) {
            std::unique_lock<std::timed_mutex> lastPiece(standardOutput, std::defer_lock);
            (void)lastPiece.try_lock_for(std::chrono::seconds(1));
            const std::string ending = coloured ? "\x1b[0m\n" : "\n";
            platform::WriteToStandardOutputWithoutWaiting(ending.data(), int(ending.size()));
        }
        platform::RestoreEchoOnOutputTerminal();
        progress_.Clear();
        std::fflush(errors_);
        platform::EndThisProcessNow(kInterrupted);
    }
    job_->Abort();
    // A result being written is completed; pictures being decoded are not waited for: the
    // program ends without them (see main).
    converted_ += job_->WaitForWrites();
    End(kInterrupted);
}

}  // namespace glyphcaster::cli
