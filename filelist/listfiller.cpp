// Fills the list in the user's order, folder trees scanned off the GUI thread in batches.
#include "filelist/listfiller.h"

#include <QMutex>
#include <atomic>

#include "common/offthread.h"
#include "common/outcome.h"
#include "common/reportingsteps.h"
#include "filelist/folderscan.h"

namespace glyphcaster {

namespace {
constexpr int kCollectIntervalMs = 30;
// The folder walk's statement a failure that escapes the scan is reported under.
enum Label { kScanFolder = 100 };
}  // namespace

// Where a scan on the worker thread leaves its paths and failures for the window to collect.
struct ListFiller::Mailbox : ScanSink {
    QMutex mutex;
    QStringList paths;
    QList<std::pair<int, QString>> failures;
    bool finished = false;
    std::atomic<bool> cancel{false};

    void Accept(const QString& path) override {
        QMutexLocker lock(&mutex);
        paths << path;
    }
    void AcceptMany(const QStringList& accepted) override {
        QMutexLocker lock(&mutex);
        paths += accepted;
    }
    void Report(int label, const QString& description) override {
        QMutexLocker lock(&mutex);
        failures.append({label, description});
    }
    bool Cancelled() const override { return cancel.load(std::memory_order_relaxed); }
};

ListFiller::ListFiller(FileListModel& list, Dialogs& dialogs, QObject* parent)
    : QObject(parent), list_(list), dialogs_(dialogs) {
    collector_.setInterval(kCollectIntervalMs);
    connect(&collector_, &QTimer::timeout, this, &ListFiller::Collect);
}

// The scan under way is stopped and waited for: its end is told to this object.
ListFiller::~ListFiller() {
    Abort();
    scanner_.WaitForDone();
}

void ListFiller::AppendPath(const QString& path) {
    Enqueue({Job::Kind::Append, path, {}, {}});
}

void ListFiller::ScanFolder(const QString& root, const QString& pattern,
                            std::function<void()> whenDone) {
    Enqueue({Job::Kind::Scan, root, pattern, std::move(whenDone)});
}

void ListFiller::Then(std::function<void()> step) {
    Enqueue({Job::Kind::Step, {}, {}, std::move(step)});
}

void ListFiller::Enqueue(Job job) {
    jobs_.enqueue(std::move(job));
    if (!running_) RunNext();
}

void ListFiller::RunNext() {
    while (!running_ && !jobs_.isEmpty()) {
        const Job job = jobs_.dequeue();
        switch (job.kind) {
            case Job::Kind::Scan:
                StartScan(job);
                break;
            case Job::Kind::Step:
                if (job.step) job.step();
                break;
            case Job::Kind::Append:
                list_.Append(job.path);
                break;
        }
    }
    if (!running_) emit idle();
}

void ListFiller::StartScan(const Job& job) {
    running_ = true;
    scanRoot_ = job.path;
    whenScanDone_ = job.step;
    mailbox_ = std::make_shared<Mailbox>();
    // The timer collects batches while the scan runs; its end is collected at once.
    const bool started = RunThenDeliver(
        scanner_, this,
        [mailbox = mailbox_, root = job.path, pattern = job.pattern] {
            const Outcome<void> scanned = Attempt([&] { ScanFolderTree(root, pattern, *mailbox); });
            if (!scanned) mailbox->Report(kScanFolder, scanned.failure());
            QMutexLocker lock(&mailbox->mutex);
            mailbox->finished = true;
        },
        [this, mailbox = std::weak_ptr<Mailbox>(mailbox_)] {
            return !mailbox.expired() && mailbox.lock() == mailbox_ && collector_.isActive();
        },
        [this] { Collect(); });
    if (!started) {
        mailbox_->Report(kScanFolder, scanner_.failure());
        mailbox_->finished = true;
    }
    collector_.start();
}

void ListFiller::Collect() {
    collector_.stop();  // a report below is modal; no second collection may start meanwhile
    QStringList paths;
    QList<std::pair<int, QString>> failures;
    bool finished = false;
    {
        QMutexLocker lock(&mailbox_->mutex);
        paths.swap(mailbox_->paths);
        failures.swap(mailbox_->failures);
        finished = mailbox_->finished;
    }
    list_.AppendMany(paths, scanRoot_);
    const std::shared_ptr<Mailbox> collecting = mailbox_;
    if (!failures.isEmpty()) {
        ReportingSteps steps(dialogs_, ReportLocation::FolderScan);
        for (const auto& [label, description] : failures) steps.Report(label, description);
    }
    if (mailbox_ != collecting) return;  // aborted while a report was open
    if (!finished) {
        collector_.start();
        return;
    }
    running_ = false;
    mailbox_.reset();
    if (const std::function<void()> done = std::exchange(whenScanDone_, {})) done();
    RunNext();
}

void ListFiller::Abort() {
    jobs_.clear();
    collector_.stop();
    if (mailbox_) mailbox_->cancel.store(true);
    mailbox_.reset();
    running_ = false;
    whenScanDone_ = {};
}

}  // namespace glyphcaster
