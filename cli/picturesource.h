#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include "cli/clioptions.h"

namespace glyphcaster::cli {

// The longest path read from the input.
inline constexpr int kLongestPath = 4096;

// An entry of a scanned folder that is not converted, and why.
struct LeftOutEntry {
    QString path;
    QString reason;
};

// The pictures a command line names, in its order: files as they are, folders scanned with the
// folder-scan rules for the extension, and for "-" the paths read from the input (one per line,
// or NUL-separated; a folder read there is scanned when it comes). Without --ext a folder gives
// the files named as pictures the loader reads (a result of an earlier run beside them is none);
// the others are left out, as are the entries the scan's rules leave out.
//
// Without "-" every picture is found at once, so the run knows its length. With it, the input is
// read only as far as the run needs (the pictures it works on and lookAhead more): a run fed by
// a pipe starts with its first path, and holds the few pictures around its turn, never the whole
// list. Reading and scanning stop when interrupted is set.
class PictureSource {
public:
    // input: the file descriptor "-" reads; interruptions: one that has something to read once
    // interrupted is set (the stop requests' pipe), or -1.
    PictureSource(const CliOptions& options, int input, const std::atomic<bool>& interrupted,
                  int interruptions, int lookAhead);

    // The pictures known so far: found on first until the one after the furthest asked for is
    // known (waiting for the input if it must), and up to lookAhead more where the input has
    // them already.
    int Count();
    // The same, waiting only until the picture at position is known: pictures asked for ahead
    // of their turn (already known) never make it wait for the input's next path.
    int CountThrough(int position);
    // The picture at a position from 1 (one still kept: at most lookAhead behind the furthest
    // asked for).
    std::optional<QString> At(int position);
    // The folder named on the line (or read) that the picture at position was found in; none for
    // a picture named itself. Asked only for a picture At has given.
    QString AddedFromAt(int position) const;
    // Whether the input is read as the run goes (its length is known only at its end).
    bool streamed() const { return streamed_; }
    // Every path given and read is found: found() is the list's length.
    bool complete() const { return ended_; }
    // The pictures found so far, nothing more read.
    int found() const { return first_ - 1 + int(kept_.size()); }
    // The folders that could not be listed since the last call, each "folder: reason", and a
    // read error that ended the input early (the run fails: what it held is unknown).
    QStringList TakeProblems();
    // The entries of scanned folders left out since the last call.
    QList<LeftOutEntry> TakeLeftOut();
    // The files of scanned folders that --ext did not match.
    int passedOver() const { return passedOver_; }
    // Why the input was not read to its end: a path longer than kLongestPath. Nothing after it
    // is read.
    const QString& refusal() const { return refusal_; }
    // Called just before the reading waits for the input: what the run has done so far is
    // finished then, not held until the next path comes.
    void BeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }
    // The input's first bytes, read already (to tell a list of paths from a picture); ended: the
    // input has nothing after them.
    void StartWith(const QByteArray& read, bool ended) {
        read_ = read;
        readAt_ = 0;
        inputEnded_ = ended;
    }

private:
    // Finds the next picture or pictures (a folder's); false when there are no more, or, unless
    // wait, when the input has not brought the next path yet.
    bool FindNext(bool wait = true);
    std::optional<QString> ReadPath(bool wait);
    void Add(const QString& path);
    bool IsPictureName(const QString& path);

    QStringList given_;
    char separator_;
    QString pattern_;
    bool picturesOnly_;
    QSet<QString> pictureExtensions_;  // lower case, found with the first folder
    int input_;
    int interruptions_;
    const std::atomic<bool>& interrupted_;
    int lookAhead_;
    int nextGiven_ = 0;
    bool readingInput_ = false;
    bool streamed_ = false;
    bool ended_ = false;
    struct Entry {
        QString path;
        QString addedFrom;
    };
    std::deque<Entry> kept_;  // the pictures at first_, first_ + 1, ...
    int first_ = 1;
    int furthestAsked_ = 0;
    QStringList problems_;
    QList<LeftOutEntry> leftOut_;
    int passedOver_ = 0;
    QString refusal_;
    QByteArray read_;  // read from the input, not yet taken as paths
    qsizetype readAt_ = 0;
    QByteArray piece_;  // the start of a path whose end has not come yet
    bool inputEnded_ = false;
    bool inputWouldWait_ = false;  // the last read found nothing there yet
    std::function<void()> beforeWaiting_;
};

}  // namespace glyphcaster::cli
