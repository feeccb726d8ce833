// The command line's run: pictures gathered, the job driven, progress and failures told.
#include "cli/clirun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "art/renderer.h"
#include "common/fileops.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/platform/processes.h"
#include "common/platform/signals.h"
#include "common/platform/terminals.h"
#include "common/printabletext.h"
#include "convert/conversionjob.h"
#include "convert/formats.h"
#include "convert/picturework.h"

namespace glyphcaster::cli {

namespace {

// Held while a piece of a result goes to standard output. Once a stop is asked for no piece
// follows, so what the interrupt writes last comes last.
std::timed_mutex standardOutput;

void WriteOut(const char* data, qsizetype size) {
    if (std::fwrite(data, 1, size_t(size), stdout) != size_t(size) || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write to standard output: ") +
                                 std::strerror(errno));
}

// Results come one at a time, in their order.
void WriteToStandardOutput(const BytesInPieces& result, ArtStream& stream) {
    {
        const std::lock_guard<std::timed_mutex> piece(standardOutput);
        stream.BeginResult();
    }
    result([&stream](const char* data, qsizetype size) {
        const std::lock_guard<std::timed_mutex> piece(standardOutput);
        if (platform::StopRequested().load())
            throw std::runtime_error("standard output ends: stopped");
        stream.Take(data, size, WriteOut);
    });
    const std::lock_guard<std::timed_mutex> piece(standardOutput);
    stream.EndResult(WriteOut);
}

// Art whose text holds nothing but line breaks.
bool HoldsNoCharacter(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

QString CliConversion::NameInMessages(const QString& source) const {
    return source.isEmpty() || source == options_.standardInputPicture ? QStringLiteral("-")
                                                                       : QuotedName(source);
}

bool CliConversion::TakeDrawnWithoutACharacter(const QString& source) {
    const auto found = drawnWithoutACharacter_.find(source);
    if (found == drawnWithoutACharacter_.end()) return false;
    if (--found.value() == 0) drawnWithoutACharacter_.erase(found);
    return true;
}

CliConversion::CliConversion(const CliOptions& options, std::unique_ptr<PictureSource> pictures,
                             std::FILE* errors, bool errorsAreATerminal, bool artThroughAPipe,
                             QObject* parent)
    : QObject(parent),
      options_(options),
      pictures_(std::move(pictures)),
      errors_(errors),
      progress_(errors, errorsAreATerminal && !options.quiet && !options.toStandardOutput),
      artThroughAPipe_(artThroughAPipe),
      places_(options.conversion.output == OutputChoice::Folder ? options.conversion.outputFolder
                                                                : QString(),
              options.toStandardOutput) {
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
        stream_ = std::make_unique<ArtStream>(options_.conversion.format);
        settings.writeResult = [this](const BytesInPieces& result, const ResultPlace&) {
            WriteToStandardOutput(result, *stream_);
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
        // Only a result's writing fails after its picture was drawn.
        if (failure.label == kWrite) TakeDrawnWithoutACharacter(failure.source);
        ++failed_;
        ++done_;
        progress_.Say(QStringLiteral("glyphcaster-cli: %1: %2")
                          .arg(NameInMessages(failure.source), PrintableText(failure.reason)));
        progress_.Show(done_, TotalForProgress());
    });
    // The job's checks before a run refuse it with a message; what the job says at any other
    // end is the window's, and the closing line says what was done instead.
    connect(job_.get(), &ConversionJob::message, this,
            [this](const QString& text) { lastMessage_ = text; });
    // The ramp at one character per pixel leaves out a picture's first row and column, as the
    // window's results do: a picture one pixel wide or tall gives art without a character, which
    // is written as it is and said, so an empty result never passes unexplained.
    connect(job_.get(), &ConversionJob::drawn, this,
            [this](const QString& source, const ColouredText& coloured) {
                if (HoldsNoCharacter(coloured.text)) ++drawnWithoutACharacter_[source];
            });
    connect(job_.get(), &ConversionJob::written, this,
            [this](const QString& source, const QString& path) {
                ++converted_;
                places_.Written(path);
                if (TakeDrawnWithoutACharacter(source) && !options_.quiet)
                    progress_.Say(
                        QStringLiteral("glyphcaster-cli: %1: no character drawn: one character "
                                       "per pixel leaves out a picture's first row and column, "
                                       "and this one, at the size asked, is one pixel wide or "
                                       "tall (a width, -w N, draws it)")
                            .arg(NameInMessages(source)));
                progress_.Show(++done_, TotalForProgress());
            });
    connect(job_.get(), &ConversionJob::skipped, this, [this](const QString& source) {
        TellSkipped(source, QStringLiteral("its result is newer"));
        progress_.Show(++done_, TotalForProgress());
    });
    connect(job_.get(), &ConversionJob::finished, this, [this] {
        if (job_->end() == RunEnd::Refused) {
            ++failed_;
            progress_.Say(QStringLiteral("glyphcaster-cli: ") + PrintableText(lastMessage_));
        }
        End();
    });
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
        if (exitCode != kInterrupted && !platform::StopRequested().load()) {
            const std::lock_guard<std::timed_mutex> piece(standardOutput);
            (void)Attempt([&] { stream_->Finish(WriteOut); });
        }
        platform::RestoreEchoOnOutputTerminal();
        platform::EndStandardOutput();
    }
    if (exitCode < 0)
        exitCode = !pictures_->refusal().isEmpty() ? kWrongUsage
                   : failed_ > 0                   ? kSomeFailed
                                                   : kAllConverted;
    SayClosing(exitCode);
    emit finished(exitCode);
}

QString CliConversion::Closing(bool interrupted) const {
    RunTally tally;
    tally.converted = converted_;
    tally.skipped = skipped_;
    tally.failed = failed_;
    tally.seconds = double(clock_.elapsed()) / 1000.0;
    tally.countsSkipped = options_.update || skipped_ > 0;
    tally.interrupted = interrupted;
    tally.listSkipped = options_.listSkipped;
    tally.where = places_.Where();
    if (options_.extensionGiven) tally.extension = options_.extension;
    tally.passedOver = pictures_->passedOver();
    return ClosingLine(tally);
}

void CliConversion::SayClosing(int exitCode) {
    const bool silentSuccess = artThroughAPipe_ && exitCode == kAllConverted;
    if (options_.quiet || silentSuccess) return;
    if (!beforeClosing_.isEmpty() && converted_ > 0) progress_.Say(beforeClosing_);
    progress_.Say(Closing(exitCode == kInterrupted));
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
        // The closing line still says what was done: the art stops, the account of it does not.
        ended_ = true;
        SayClosing(kInterrupted);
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
