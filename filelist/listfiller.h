#pragma once

#include <QObject>
#include <QQueue>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/dialogs.h"
#include "common/taskpool.h"
#include "filelist/filelistmodel.h"

namespace glyphcaster {

// Fills the list in the order the user asked: paths appended as they are, and folder trees
// scanned on a worker thread whose accepted paths reach the list in batches, so a tree of many
// thousands of files never freezes the window. Jobs run one after another.
class ListFiller : public QObject {
    Q_OBJECT
public:
    ListFiller(FileListModel& list, Dialogs& dialogs, QObject* parent = nullptr);
    ~ListFiller() override;

    void AppendPath(const QString& path);
    // Scans the tree below root for files matching pattern; then runs whenDone.
    void ScanFolder(const QString& root, const QString& pattern,
                    std::function<void()> whenDone = {});
    // Runs a step on the list's turn, after everything asked before it.
    void Then(std::function<void()> step);

    bool busy() const { return running_ || !jobs_.isEmpty(); }
    // Stops the scan under way and drops the jobs still waiting.
    void Abort();
    // Waits until the scan's thread has ended its work (after Abort: seen that it must stop).
    void WaitForScan() { scanner_.WaitForDone(); }

signals:
    void idle();

private:
    struct Job {
        enum class Kind { Append, Scan, Step };
        Kind kind = Kind::Append;
        QString path;                // Append: the path; Scan: the tree's root
        QString pattern;             // Scan
        std::function<void()> step;  // Step: the step; Scan: what follows the scan
    };
    struct Mailbox;

    void Enqueue(Job job);
    void RunNext();
    void StartScan(const Job& job);
    void Collect();

    FileListModel& list_;
    Dialogs& dialogs_;
    QQueue<Job> jobs_;
    bool running_ = false;
    std::shared_ptr<Mailbox> mailbox_;
    TaskPool scanner_{1};  // the scan under way; its end is waited for when the filler goes
    std::function<void()> whenScanDone_;
    QString scanRoot_;  // the entries the scan finds were added from it
    QTimer collector_;
};

}  // namespace glyphcaster
