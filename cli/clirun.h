#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <memory>

#include "cli/artstream.h"
#include "cli/clioptions.h"
#include "cli/closingline.h"
#include "cli/picturesource.h"
#include "cli/progressline.h"
#include "convert/conversionjob.h"

namespace glyphcaster::cli {

inline constexpr int kAllConverted = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kWrongUsage = 2;
inline constexpr int kInterrupted = 130;

// Small pictures prepared ahead beyond the jobs (see JobSettings::SmallPicturesAhead); the paths
// read ahead of the run cover them. One job keeps pictures strictly one after another (a large
// one drawn with a second thread's help), as it always did.
inline int SmallPicturesAhead(int jobs) {
    return jobs > 1 ? 64 : 0;
}

// One run of the command line on the conversion job: results written (or sent to standard
// output) in the order given, a line on standard error for each picture that fails, a progress
// line on a terminal.
class CliConversion : public QObject {
    Q_OBJECT
public:
    // errorsAreATerminal: a progress line is drawn (unless the results go to standard output);
    // artThroughAPipe: the results go to standard output, a pipe to a program that shows them
    // on the terminal standard error is (so a run where all went well ends without a word).
    CliConversion(const CliOptions& options, std::unique_ptr<PictureSource> pictures,
                  std::FILE* errors, bool errorsAreATerminal, bool artThroughAPipe,
                  QObject* parent = nullptr);
    ~CliConversion() override;

    void Start();
    // A line said just before the closing line, when that is said and any result was written.
    void SayBeforeTheClosingLine(const QString& line) { beforeClosing_ = line; }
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
    // Tells the folders that could not be listed, the entries left out and a refused input, as
    // they are met.
    void TellProblems();
    // Counts an entry or a picture not converted, and names it with --list-skipped.
    void TellSkipped(const QString& path, const QString& reason);
    // The progress line's total: none while the input is still read.
    int TotalForProgress() const;
    // The closing line, with what was done so far.
    QString Closing(bool interrupted) const;
    // Says the closing line unless it is to be left out.
    void SayClosing(int exitCode);

    int done_ = 0;
    int converted_ = 0;
    int skipped_ = 0;
    int failed_ = 0;
    bool refusalTold_ = false;
    QString lastMessage_;  // the job's last, which says why when it refuses a run
    // The pictures drawn without a character and not yet written (a path given twice counts
    // twice).
    QHash<QString, int> drawnWithoutACharacter_;
    bool TakeDrawnWithoutACharacter(const QString& source);
    // A picture's name in a message: "-" for the one piped in.
    QString NameInMessages(const QString& source) const;
    bool ended_ = false;
    bool artThroughAPipe_ = false;
    QElapsedTimer clock_;
    ResultPlaces places_;
    std::unique_ptr<ArtStream> stream_;  // -o -
    QString beforeClosing_;
};

}  // namespace glyphcaster::cli
