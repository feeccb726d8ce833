#pragma once

// What a drawing is handed by its caller: the ramp as it is now, where to tell its progress, when
// to stop, and helpers' threads.
#include <QString>
#include <atomic>
#include <functional>

#include "art/drawingstyle.h"

namespace glyphcaster {

class TaskPool;

// The callbacks of a rendering. A large picture is drawn by the calling thread and, when
// `helpers` has a thread free, one of its threads at once, so each callback may be called from
// either, and must be safe to call from both.
struct RenderHooks {
    // The current ramp, read before every row (in a large picture drawn with a one-byte ramp,
    // before every band of 32 rows). A row that finds it empty keeps the ramp of the row before.
    std::function<QString()> ramp;
    // Called after each row (or band) with the rows done and the rows in all.
    std::function<void(int done, int total)> rowDone;
    // Checked before every row (or band); rendering stops early when it is set.
    const std::atomic<bool>* cancel = nullptr;
    // Where a second thread for a large picture comes from; none: the calling thread draws alone.
    // A pool with no thread free is not waited for, so a pool the caller itself runs on is fine.
    TaskPool* helpers = nullptr;
    // How the ramp's characters are counted and laid out in cells.
    RampLayout layout = RampLayout::CodePoints;
};

}  // namespace glyphcaster
