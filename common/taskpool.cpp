// The program's own pools of threads: work queued in order, threads started as needed.
#include "common/taskpool.h"

#include <atomic>

#include "common/platform/threads.h"

namespace glyphcaster {

TaskPool::TaskPool(int maxThreads) : maxThreads_(maxThreads < 1 ? 1 : maxThreads) {}

TaskPool::~TaskPool() {
    WaitForDone();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // each handle waits for its thread's end
}

void TaskPool::SetMaxThreads(int count) {
    const std::lock_guard<std::mutex> lock(mutex_);
    maxThreads_ = count < 1 ? 1 : count;
}

int TaskPool::maxThreads() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return maxThreads_;
}

QString TaskPool::failure() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

std::optional<TaskPool::Ticket> TaskPool::Start(std::function<void()> work) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Ticket ticket = nextTicket_++;
    queue_.push_back({ticket, std::move(work)});
    // Every waiting thread has work queued for it already: one more thread, if allowed.
    const bool wantsThread = waiting_ < int(queue_.size()) && int(threads_.size()) < maxThreads_;
    if (!wantsThread) {
        lock.unlock();
        wake_.notify_one();
        return ticket;
    }
    std::string reason;
    std::unique_ptr<platform::Thread> thread =
        platform::Thread::Start([this] { Serve(); }, &reason);
    if (thread) {
        threads_.push_back(std::move(thread));
        failure_.clear();
        return ticket;
    }
    failure_ = QStringLiteral("Cannot start a thread: %1").arg(QString::fromStdString(reason));
    if (!threads_.empty()) {
        lock.unlock();
        wake_.notify_one();
        return ticket;  // the pool's other threads take it
    }
    queue_.pop_back();
    return std::nullopt;
}

bool TaskPool::TryTake(Ticket ticket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto task = queue_.begin(); task != queue_.end(); ++task) {
        if (task->ticket != ticket) continue;
        queue_.erase(task);
        if (queue_.empty() && running_ == 0) idle_.notify_all();
        return true;
    }
    return false;
}

void TaskPool::WaitForDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskPool::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++waiting_;
        wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        --waiting_;
        if (queue_.empty()) return;  // ending
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        task.work();
        task.work = nullptr;  // what the work holds goes before the pool says it is done
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

void RunForEach(TaskPool& pool, int count, const std::function<void(int)>& work) {
    if (count <= 0) return;
    auto next = std::make_shared<std::atomic<int>>(0);
    auto takeAll = [next, count, &work] {
        for (int i = (*next)++; i < count; i = (*next)++) work(i);
    };
    // As many helpers as items beyond the caller's own, at most as the pool has threads.
    std::vector<TaskPool::Ticket> helpers;
    const int wanted = std::min(count - 1, pool.maxThreads());
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    int pending = 0;
    for (int i = 0; i < wanted; ++i) {
        {
            const std::lock_guard<std::mutex> lock(doneMutex);
            ++pending;
        }
        const std::optional<TaskPool::Ticket> ticket = pool.Start([&, takeAll] {
            takeAll();
            const std::lock_guard<std::mutex> lock(doneMutex);
            if (--pending == 0) doneSignal.notify_all();
        });
        if (!ticket) {
            const std::lock_guard<std::mutex> lock(doneMutex);
            --pending;
            break;
        }
        helpers.push_back(*ticket);
    }
    takeAll();
    // Helpers no thread began are taken back; those begun are waited for.
    for (const TaskPool::Ticket ticket : helpers) {
        if (pool.TryTake(ticket)) {
            const std::lock_guard<std::mutex> lock(doneMutex);
            --pending;
        }
    }
    std::unique_lock<std::mutex> lock(doneMutex);
    doneSignal.wait(lock, [&] { return pending == 0; });
}

}  // namespace glyphcaster
