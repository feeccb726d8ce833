#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace glyphcaster {

enum class Reduction { None, Half, Quarter };

// The helper's arguments for a reduction: "-resize 50% 50% FILE" or "-resize 25% 25% FILE";
// empty for no reduction.
QStringList ResizeArguments(Reduction reduction, const QString& workingCopy);

// Codes the wait returns when the helper cannot start: the error number plus 0x80040000.
inline constexpr qint32 kStartFailureOffset = -2147221504;
inline constexpr int kErrorInvalidCall = 5;  // nothing to start
inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorPermissionDenied = 70;

struct ResizeTimings {
    std::chrono::milliseconds poll{100};
    int quietPolls = 50;  // polls before the caption starts counting
    int barEveryPolls = 150;
    std::chrono::milliseconds timeLimit{120'000};
};

// The batch bar's caption while the helper has been running for `shown` polls past the quiet
// ones: "Processing: x.jpg, Please wait.. 3" (without ", " when the caption is empty).
QString WaitCaption(const QString& caption, int shown);
// The batch bar's value at `shown` polls past the quiet ones, when it moves then: the start
// value plus a step per bar interval, never above the share of one picture minus a step.
std::optional<double> WaitBarValue(int shown, int barEveryPolls, int count, int startValue);

// What the wait reports to the batch progress bar.
class WaitFeedback {
public:
    virtual ~WaitFeedback() = default;
    virtual void SetBatchCaption(const QString& caption) = 0;
    virtual void SetBatchValue(double value) = 0;
};

struct ResizeOutcome {
    qint32 result = 0;  // the helper's exit code, or the start failure's code
    QString failure;    // why the picture was not reduced; empty when it was
};

// Runs the resize helper on a working copy and waits for it without blocking: the 100 ms timer
// only drives the caption and the bar, the helper's end is noticed at once, and a helper that
// outlives the time limit is killed together with everything it started.
class RunAndWait : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString helper;
        QStringList arguments;
        QString caption;
        int startValue = 0;
        int count = 1;
    };

    RunAndWait(const Request& request, WaitFeedback& feedback, const ResizeTimings& timings,
               QObject* parent = nullptr);
    ~RunAndWait() override;

    void Start();
    // Stops the helper and everything it started; no outcome follows.
    void Kill();

signals:
    void Finished(const glyphcaster::ResizeOutcome& outcome);

private:
    void OnPoll();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnError(QProcess::ProcessError error);
    void OnTimeLimit();
    void Finish(const ResizeOutcome& outcome, bool restoreCaption);
    void KillGroup();

    Request request_;
    WaitFeedback& feedback_;
    ResizeTimings timings_;
    QProcess process_;
    QTimer poll_;
    QTimer limit_;
    qint64 groupId_ = 0;
    int polls_ = 0;
    bool done_ = false;
};

}  // namespace glyphcaster
