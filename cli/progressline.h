#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace glyphcaster::cli {

// One updating line on a terminal: how many pictures are done, pictures per second and the time
// left. Draws nothing unless it is enabled (standard error is a terminal and not silenced), so
// no control code ever reaches a pipe or a file.
class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, bool enabled) : out_(terminal), enabled_(enabled) {
        clock_.start();
    }

    void Show(int done, int total);
    // Prints a message on a line of its own, above the progress line.
    void Say(const QString& line);
    // Takes the progress line away.
    void Clear();

private:
    std::FILE* out_;
    bool enabled_;
    bool shown_ = false;
    QElapsedTimer clock_;
    qint64 lastDrawn_ = -1000;
    int done_ = 0, total_ = 0;
    void Draw();
};

// The progress line's text: "12/100  8.3 pictures/s  0:11 left" (no rate or time left before
// the first picture is done); with a total below 0 (not known yet) "12  8.3 pictures/s".
QString ProgressText(int done, int total, qint64 elapsedMs);

}  // namespace glyphcaster::cli
