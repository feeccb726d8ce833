#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace glyphcaster {

namespace platform {
class Thread;
}

// Threads of the program's own for work off the window's (or the command line's main) thread.
// A thread the system cannot start (address space or threads used up) is never a hang and never
// an end of the program: work waits for the pool's other threads, and where the pool has none at
// all, Start says so and the caller tells why (failure()).
class TaskPool {
public:
    using Ticket = std::uint64_t;

    explicit TaskPool(int maxThreads = 1);
    // Waits for the work queued and running.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void SetMaxThreads(int count);
    int maxThreads() const;

    // Queues work, starting a thread for it when none is free and the pool may have one more.
    // Nothing when the pool has no thread and none could be started: the work is not queued.
    std::optional<Ticket> Start(std::function<void()> work);
    // Takes work back that no thread has begun; false when one has (or it is done).
    bool TryTake(Ticket ticket);
    // Waits until nothing is queued or running.
    void WaitForDone();
    // Why the last thread that was asked for could not be started ("" when every one started).
    QString failure() const;

private:
    struct Task {
        Ticket ticket;
        std::function<void()> work;
    };
    void Serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Task> queue_;
    std::vector<std::unique_ptr<platform::Thread>> threads_;
    int maxThreads_;
    int waiting_ = 0;  // threads waiting for work
    int running_ = 0;  // work begun and not yet ended
    bool ending_ = false;
    Ticket nextTicket_ = 1;
    QString failure_;
};

// Runs work(i) for i from 0 to count - 1, on the pool's threads and on the calling thread, and
// returns when every one has ended; work the pool cannot take is done by the calling thread.
void RunForEach(TaskPool& pool, int count, const std::function<void(int)>& work);

}  // namespace glyphcaster
