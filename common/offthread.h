#pragma once

#include <QMetaObject>
#include <QObject>
#include <type_traits>
#include <utility>

#include "common/taskpool.h"

// The program's one way of doing work on other threads and coming back with the answer.
namespace glyphcaster {

// Runs work on pool, then deliver(answer) (deliver() for work without an answer) on receiver's
// thread, through the receiver's event queue: never inside this call, and in whatever event loop
// that thread runs then, a modal box's nested loop included. stillWanted(), asked on the
// receiver's thread just before, drops an answer that came too late (for a run that ended, a
// picture prepared again, a request superseded).
//
// False when the pool could not take the work (it has no thread and none can be started): then
// nothing is delivered, and the caller tells pool.failure() in its own way.
//
// Work must not throw (wrap it in Attempt). The receiver must outlive the work: each receiver
// here waits for its work (its own pool) before it goes.
namespace offthread {
// Hands delivery to receiver's event queue, to run there if stillWanted() still says so.
template <typename StillWanted, typename Delivery>
void PostIfWanted(QObject* receiver, StillWanted stillWanted, Delivery delivery) {
    QMetaObject::invokeMethod(
        receiver,
        [stillWanted = std::move(stillWanted), delivery = std::move(delivery)]() mutable {
            if (stillWanted()) delivery();
        },
        Qt::QueuedConnection);
}
}  // namespace offthread

template <typename Work, typename StillWanted, typename Deliver>
[[nodiscard]] bool RunThenDeliver(TaskPool& pool, QObject* receiver, Work work,
                                  StillWanted stillWanted, Deliver deliver) {
    return pool
        .Start([receiver, work = std::move(work), stillWanted = std::move(stillWanted),
                deliver = std::move(deliver)]() mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                offthread::PostIfWanted(receiver, std::move(stillWanted), std::move(deliver));
            } else {
                offthread::PostIfWanted(receiver, std::move(stillWanted),
                                        [answer = work(), deliver = std::move(deliver)]() mutable {
                                            deliver(std::move(answer));
                                        });
            }
        })
        .has_value();
}

// For answers that are always wanted.
inline bool AlwaysWanted() {
    return true;
}

}  // namespace glyphcaster
