#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <memory>

#include "cli/clioptions.h"
#include "cli/progressline.h"
#include "convert/conversionjob.h"

namespace glyphcaster::cli {

inline constexpr int kAllConverted = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kWrongUsage = 2;
inline constexpr int kInterrupted = 130;

// The longest path read from the input.
inline constexpr int kLongestPath = 4096;

struct Pictures {
    QStringList paths;
    QStringList problems;  // folders that could not be listed, each "folder: reason"
};

// The pictures a command line names: files as they are, folders scanned with the folder-scan
// rules for the extension, "-" replaced by the paths read from the input (one per line, or
// NUL-separated). Reading and scanning stop when interrupted is set. Throws Failure for a path
// on the input longer than kLongestPath.
Pictures PicturesToConvert(const CliOptions& options, std::FILE* input,
                           const std::atomic<bool>& interrupted);

// One run of the command line on the conversion job: results written (or sent to standard
// output) in the order given, a line on standard error for each picture that fails, a progress
// line on a terminal.
class CliConversion : public QObject {
    Q_OBJECT
public:
    CliConversion(const CliOptions& options, Pictures pictures, std::FILE* errors,
                  bool errorsAreATerminal, QObject* parent = nullptr);
    ~CliConversion() override;

    void Start();
    // Stops at once (Ctrl-C): nothing more is written; what was being written completes first,
    // so no result is ever left half done. Work still preparing pictures is left running: the
    // program is to end without waiting for it.
    void Interrupt();

signals:
    void finished(int exitCode);

private:
    CliOptions options_;
    QStringList pictures_;
    QStringList problems_;
    std::FILE* errors_;
    ProgressLine progress_;
    std::unique_ptr<ConversionJob> job_;
    // Says what was done (unless quiet) and finishes; a negative code: by the failures.
    void End(int exitCode = -1);

    int done_ = 0;
    int converted_ = 0;
    int skipped_ = 0;
    int failed_ = 0;
    QElapsedTimer clock_;
};

}  // namespace glyphcaster::cli
