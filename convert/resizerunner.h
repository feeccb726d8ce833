#pragma once

#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

#include "common/outcome.h"
#include "convert/sizechoice.h"

namespace glyphcaster {

// The helper's arguments for a reduction: "-resize 50% 50% FILE" or "-resize 25% 25% FILE";
// empty for no reduction.
QStringList ResizeArguments(Reduction reduction, const QString& workingCopy);

// The batch bar's caption while no picture is on its way: at start, after a run, after a wait.
inline const QString kIdleBarCaption = QStringLiteral("Progress Bar");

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

// Runs the resize helper on a working copy and waits for it without blocking: the 100 ms timer
// only drives the caption and the bar, the helper's end is noticed at once, and a helper that
// outlives the time limit is killed together with everything it started. What the wait shows on
// the batch bar it tells through signals.
class RunAndWait : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString helper;
        QStringList arguments;
        QString caption;     // the bar's caption when the wait starts
        int startValue = 0;  // the bar's value when the wait starts
        int count = 1;       // pictures in the run
    };

    RunAndWait(const Request& request, const ResizeTimings& timings, QObject* parent = nullptr);
    ~RunAndWait() override;

    void Start();
    // Stops the helper and everything it started; nothing follows.
    void Kill();
    // The caption's count and the bar's steps start again, as if the wait began now (the time
    // limit runs on).
    void CountFromNow() { polls_ = 0; }

signals:
    void captionChanged(const QString& caption);
    void barValueChanged(double value);
    // result: the helper's exit code, or the start failure's code. reduced fails with the reason
    // the picture was not reduced.
    void finished(qint32 result, const glyphcaster::Outcome<void>& reduced);

private:
    void OnPoll();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnError(QProcess::ProcessError error);
    void OnTimeLimit();
    void Finish(qint32 result, const Outcome<void>& reduced, bool restoreCaption);
    void KillGroup();

    Request request_;
    ResizeTimings timings_;
    QProcess process_;
    QTimer poll_;
    QTimer limit_;
    qint64 groupId_ = 0;
    int polls_ = 0;
    bool done_ = false;
};

}  // namespace glyphcaster

Q_DECLARE_METATYPE(glyphcaster::Outcome<void>)
