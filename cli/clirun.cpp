// The command line's run: pictures gathered, the job driven, progress and failures told.
#include "cli/clirun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <mutex>

#include "common/printabletext.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/processes.h"
#include "common/platform/signals.h"
#include "common/platform/terminals.h"
#include "convert/conversionjob.h"
#include "convert/outputnaming.h"
#include "filelist/folderscan.h"

namespace glyphcaster::cli {

namespace {

// Collects what a folder scan accepts; a folder the scan cannot list is told like a picture that
// fails. The scan stops at an interrupt.
struct Collected : ScanSink {
    explicit Collected(const std::atomic<bool>& interrupted) : interrupted_(interrupted) {}
    QStringList paths;
    QStringList problems;
    void Accept(const QString& path) override { paths << path; }
    void AcceptMany(const QStringList& accepted) override { paths += accepted; }
    void Report(int, const QString& description) override { problems << description; }
    void Skipped(const QString& folder, int error) override {
        problems << QuotedName(WithoutTrailingSeparators(folder)) + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(error));
    }
    bool Cancelled() const override { return interrupted_.load(); }

private:
    const std::atomic<bool>& interrupted_;
};

// Paths read from the input, one per separator. No path is longer than the system takes, so an
// endless input without separators (/dev/zero) is refused instead of filling the memory.
QStringList ReadPaths(std::FILE* input, char separator, const std::atomic<bool>& interrupted) {
    QStringList paths;
    QByteArray piece;
    char buffer[1 << 16];
    size_t got;
    while (!interrupted.load() && (got = std::fread(buffer, 1, sizeof buffer, input)) > 0) {
        for (const char* at = buffer; at < buffer + got; ++at) {
            if (*at != separator) {
                piece += *at;
                if (piece.size() > kLongestPath)
                    throw Failure(QStringLiteral("a path read from the input is longer than %1 "
                                                 "bytes")
                                      .arg(kLongestPath));
                continue;
            }
            if (!piece.isEmpty()) paths << PathFromNative(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty()) paths << PathFromNative(piece);
    return paths;
}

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

Pictures PicturesToConvert(const CliOptions& options, std::FILE* input,
                           const std::atomic<bool>& interrupted) {
    QStringList given;
    for (const QString& path : options.paths) {
        if (path == QLatin1String("-")) {
            given += ReadPaths(input, options.nulSeparated ? '\0' : '\n', interrupted);
        } else {
            given << path;
        }
    }
    Pictures pictures;
    const QString pattern = QStringLiteral("*.") + options.extension;
    for (const QString& path : given) {
        if (interrupted.load()) break;
        if (FolderExists(path) != FolderState::Folder) {
            pictures.paths << path;
            continue;
        }
        Collected found(interrupted);
        ScanFolderTree(WithoutTrailingSeparators(path), pattern, found);
        pictures.paths += found.paths;
        pictures.problems += found.problems;
    }
    return pictures;
}

CliConversion::CliConversion(const CliOptions& options, Pictures pictures, std::FILE* errors,
                             bool errorsAreATerminal, QObject* parent)
    : QObject(parent),
      options_(options),
      pictures_(std::move(pictures.paths)),
      problems_(std::move(pictures.problems)),
      errors_(errors),
      progress_(errors, errorsAreATerminal && !options.quiet) {
    clock_.start();
    JobSettings settings;
    settings.picturesInFlight = options_.jobs;
    settings.workingCopies = false;
    settings.reduction = ReductionMethod::InProcess;
    if (options_.toStandardOutput)
        settings.writeResult = [](const BytesInPieces& result, const ResultPlace&) {
            WriteToStandardOutput(result);
        };
    settings.skipUpToDate = options_.update && !options_.toStandardOutput;
    const ConversionOptions conversion = options_.conversion;
    job_ = std::make_unique<ConversionJob>(
        ItemSource{[this] { return int(pictures_.size()); },
                   [this](int position) -> std::optional<QString> {
                       return pictures_.value(position - 1);
                   }},
        [conversion] { return conversion; }, settings);
    connect(job_.get(), &ConversionJob::failed, this, [this](const JobFailure& failure) {
        ++failed_;
        ++done_;
        progress_.Say(
            QStringLiteral("glyphcaster-cli: %1: %2")
                .arg(failure.source.isEmpty() ? QStringLiteral("-") : QuotedName(failure.source),
                     PrintableText(failure.reason)));
        progress_.Show(done_, int(pictures_.size()));
    });
    // The job's checks before a run end it with a message; "Done." is the only one of success.
    connect(job_.get(), &ConversionJob::message, this, [this](const QString& text) {
        if (text == QLatin1String("Done.")) return;
        ++failed_;
        progress_.Say(QStringLiteral("glyphcaster-cli: ") + PrintableText(text));
    });
    connect(job_.get(), &ConversionJob::written, this, [this] {
        ++converted_;
        progress_.Show(++done_, int(pictures_.size()));
    });
    connect(job_.get(), &ConversionJob::skipped, this, [this] {
        ++skipped_;
        progress_.Show(++done_, int(pictures_.size()));
    });
    connect(job_.get(), &ConversionJob::finished, this, [this] { End(); });
}

// The last line says what was done, terminal or not, so a task's log always tells. Art sent to
// standard output is ended first: a pager has it all before the line is said.
void CliConversion::End(int exitCode) {
    progress_.Clear();
    if (options_.toStandardOutput) platform::EndStandardOutput();
    if (!options_.quiet) {
        QString line = QStringLiteral("glyphcaster-cli: %1 converted, ").arg(converted_);
        if (options_.update) line += QStringLiteral("%1 skipped, ").arg(skipped_);
        line += QStringLiteral("%1 failed, %2 s")
                    .arg(failed_)
                    .arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1);
        if (exitCode == kInterrupted) line += QStringLiteral(", interrupted");
        progress_.Say(line);
    }
    if (exitCode < 0) exitCode = failed_ > 0 ? kSomeFailed : kAllConverted;
    emit finished(exitCode);
}

CliConversion::~CliConversion() = default;

void CliConversion::Start() {
    for (const QString& problem : problems_)
        progress_.Say(QStringLiteral("glyphcaster-cli: ") + problem);
    failed_ = int(problems_.size());
    if (pictures_.isEmpty()) {
        // Nothing matched is a failure to say so: a mistyped extension must not look like success.
        progress_.Say(QStringLiteral("glyphcaster-cli: no pictures to convert"));
        End(kSomeFailed);
        return;
    }
    progress_.Show(0, int(pictures_.size()));
    job_->Start();
}

void CliConversion::Interrupt() {
    // A result on its way to standard output cannot be taken back, and a reader that stopped
    // reading would keep its write waiting for ever: the program ends at once.
    if (options_.toStandardOutput) {
        // Colours end with the art: the prompt after it is not drawn in the picture's. The piece
        // being written is let through first, for a moment at most.
        if (options_.conversion.format == OutputFormat::Ansi &&
            options_.conversion.colours != ColourDepth::None) {
            std::unique_lock<std::timed_mutex> lastPiece(standardOutput, std::defer_lock);
            (void)lastPiece.try_lock_for(std::chrono::seconds(1));
            platform::WriteToStandardOutputWithoutWaiting("\x1b[0m\n", 5);
        }
        progress_.Clear();
        std::fflush(errors_);
        platform::EndThisProcessNow(kInterrupted);
    }
    job_->Abort();
    // A result being written is completed; pictures being decoded are not waited for: the
    // program ends without them (see main).
    job_->WaitForWrites();
    End(kInterrupted);
}

}  // namespace glyphcaster::cli
