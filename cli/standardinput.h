#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <memory>

#include "common/platform/files.h"

namespace glyphcaster::cli {

// What the first bytes of standard input say it holds: a picture (they begin with a picture
// type's signature), a list of paths (they cannot), or not yet known (they may still become a
// signature).
enum class InputKind { Picture, Paths, NotYetKnown };
// complete: the input has ended after these bytes.
InputKind KindOfInput(QByteArrayView head, bool complete);

// The largest picture taken from standard input: more than any picture the program converts.
inline constexpr qint64 kLargestPipedPicture = qint64(1) << 30;

// What "-" brings: a picture piped in is copied whole into a working folder of the run's own
// (removed with it) as a file named "stdin", for the run to read as any other picture; a list of
// paths keeps the bytes read to tell it, for the reading of its paths to start with.
class StandardInput {
public:
    // Reads as far as the input's kind is known (and for a picture, to its end). Stops when
    // interrupted is set.
    StandardInput(int input, const std::atomic<bool>& interrupted, int interruptions);
    ~StandardInput();

    // Where the picture piped in was copied; empty for a list of paths.
    const QString& picture() const { return picture_; }
    // The start of the list of paths.
    const QByteArray& head() const { return head_; }
    // Why the input could not be read (a list of paths says it when it reads on): empty unless a
    // picture piped in could not be copied.
    const QString& failure() const { return failure_; }
    // The input ended at what was read (head is all of it).
    bool ended() const { return ended_; }

private:
    void CopyPicture(int input, const std::atomic<bool>& interrupted, int interruptions);

    QByteArray head_;
    QString picture_;
    QString failure_;
    bool ended_ = false;
    int error_ = 0;
    std::unique_ptr<platform::WorkingFolder> folder_;
};

}  // namespace glyphcaster::cli
