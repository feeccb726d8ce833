#pragma once

#include <QString>

namespace glyphcaster::cli {

// Where a run's results went, learnt from each result as it is written: the one file, the one
// folder they share, or neither.
class ResultPlaces {
public:
    // outputFolder: the folder -o names (empty without one); toStandardOutput: -o -.
    ResultPlaces(const QString& outputFolder, bool toStandardOutput)
        : outputFolder_(outputFolder), toStandardOutput_(toStandardOutput) {}

    void Written(const QString& resultPath);
    // "to 'a/photo.txt'", "into the folder 'out'", "below the folder 'out'", "beside their
    // pictures" or "to standard output"; empty while nothing is written.
    QString Where() const;

private:
    QString outputFolder_;
    bool toStandardOutput_;
    int count_ = 0;
    QString first_;
    QString sharedFolder_;
    bool oneFolder_ = true;
};

// What a run did, for its closing line.
struct RunTally {
    int converted = 0;
    int skipped = 0;
    int failed = 0;
    double seconds = 0;
    bool countsSkipped = false;  // -u, or any was skipped: "N skipped" is said
    bool interrupted = false;
    bool listSkipped = false;  // --list-skipped: the skipped were named already
    QString where;             // ResultPlaces::Where()
    QString extension;         // --ext as given; empty without it
    int passedOver = 0;        // files of the scanned folders --ext did not match
};

// "glyphcaster-cli: 3 converted, 2 skipped, 0 failed, 0.4 s; written into the folder 'out';
// --list-skipped names the skipped": the counts and time, then where the results went and what
// more a person can ask for.
QString ClosingLine(const RunTally& tally);

// Said before the closing line when the art was written to files while standard output is a
// terminal: how to have it shown there instead.
QString HowToShowTheArtHere();

}  // namespace glyphcaster::cli
