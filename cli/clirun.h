#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <memory>

#include "cli/clioptions.h"
#include "cli/picturesource.h"
#include "cli/progressline.h"
#include "convert/conversionjob.h"

namespace glyphcaster::cli {

inline constexpr int kAllConverted = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kWrongUsage = 2;
inline constexpr int kInterrupted = 130;

// One run of the command line on the conversion job: results written (or sent to standard
// output) in the order given, a line on standard error for each picture that fails, a progress
// line on a terminal.
class CliConversion : public QObject {
    Q_OBJECT
public:
    CliConversion(const CliOptions& options, std::unique_ptr<PictureSource> pictures,
                  std::FILE* errors, bool errorsAreATerminal, QObject* parent = nullptr);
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
    std::unique_ptr<PictureSource> pictures_;
    std::FILE* errors_;
    ProgressLine progress_;
    std::unique_ptr<ConversionJob> job_;
    // Says what was done (unless quiet) and finishes; a negative code: by the failures.
    void End(int exitCode = -1);
    // Tells the folders that could not be listed and a refused input, as they are met.
    void TellProblems();
    // The progress line's total: none while the input is still read.
    int TotalForProgress() const;

    int done_ = 0;
    int converted_ = 0;
    int skipped_ = 0;
    int failed_ = 0;
    bool refusalTold_ = false;
    bool ended_ = false;
    QElapsedTimer clock_;
};

}  // namespace glyphcaster::cli
