#include "cli/clirun.h"

#include <QFile>

#include "common/fileops.h"
#include "common/paths.h"
#include "convert/conversionjob.h"
#include "filelist/folderscan.h"

namespace glyphcaster::cli {

namespace {

// Collects what a folder scan accepts; a folder the scan cannot examine is told like a picture
// that fails.
struct Collected : ScanSink {
    QStringList paths;
    QStringList problems;
    void Accept(const QString& path) override { paths << path; }
    void AcceptMany(const QStringList& accepted) override { paths += accepted; }
    void Report(int, const QString& description) override { problems << description; }
};

QStringList ReadPaths(std::FILE* input, char separator) {
    QByteArray all;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, input)) > 0)
        all.append(buffer, qsizetype(got));
    QStringList paths;
    for (const QByteArray& piece : all.split(separator))
        if (!piece.isEmpty()) paths << QFile::decodeName(piece);
    return paths;
}

void WriteToStandardOutput(const QByteArray& bytes) {
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write to standard output");
}

}  // namespace

QStringList PicturesToConvert(const CliOptions& options, std::FILE* input) {
    QStringList given;
    for (const QString& path : options.paths) {
        if (path == QLatin1String("-")) {
            given += ReadPaths(input, options.nulSeparated ? '\0' : '\n');
        } else {
            given << path;
        }
    }
    QStringList pictures;
    const QString pattern = QStringLiteral("*.") + options.extension;
    for (const QString& path : given) {
        if (FolderExists(path) != FolderState::Folder) {
            pictures << path;
            continue;
        }
        Collected found;
        ScanFolderTree(WithoutTrailingSeparators(path), pattern, found);
        pictures += found.paths;
    }
    return pictures;
}

CliConversion::CliConversion(const CliOptions& options, QStringList pictures, std::FILE* errors,
                             bool errorsAreATerminal, QObject* parent)
    : QObject(parent),
      options_(options),
      pictures_(std::move(pictures)),
      errors_(errors),
      progress_(errors, errorsAreATerminal && !options.quiet) {
    JobSettings settings;
    settings.picturesInFlight = options_.jobs;
    settings.workingCopies = false;
    settings.reduction = ReductionMethod::InProcess;
    if (options_.toStandardOutput)
        settings.writeResult = [](const QByteArray& bytes, const QString&) {
            WriteToStandardOutput(bytes);
        };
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
        progress_.Say(QStringLiteral("glyphcaster-cli: %1: %2")
                          .arg(failure.source.isEmpty() ? QStringLiteral("-") : failure.source,
                               failure.reason));
        progress_.Show(done_, int(pictures_.size()));
    });
    connect(job_.get(), &ConversionJob::written, this,
            [this] { progress_.Show(++done_, int(pictures_.size())); });
    connect(job_.get(), &ConversionJob::finished, this, [this] {
        progress_.Clear();
        emit finished(failed_ > 0 ? kSomeFailed : kAllConverted);
    });
}

CliConversion::~CliConversion() = default;

void CliConversion::Start() {
    if (pictures_.isEmpty()) {
        progress_.Say(QStringLiteral("glyphcaster-cli: no pictures to convert"));
        emit finished(kAllConverted);
        return;
    }
    progress_.Show(0, int(pictures_.size()));
    job_->Start();
}

void CliConversion::Interrupt() {
    job_->Abort();
    job_.reset();  // waits for a result being written to be complete
    progress_.Clear();
    emit finished(kInterrupted);
}

}  // namespace glyphcaster::cli
