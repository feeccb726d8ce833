// Runs the resize helper and waits for it without blocking, showing the wait on the bar.
#include "convert/resizerunner.h"

#include <QFileInfo>
#include <cmath>

#include "common/platform/processes.h"
#include "convert/reduction.h"

namespace glyphcaster {

namespace {
// Limits on the helper, so that a picture that makes it misbehave cannot take the machine down.
#ifndef GLYPHCASTER_SANITIZED_BUILD  // AddressSanitizer reserves terabytes of address space
constexpr std::uint64_t kHelperAddressSpace = std::uint64_t(4) << 30;
#endif
// Caps the size of any file the helper writes.
constexpr std::uint64_t kHelperFileSize = std::uint64_t(1) << 30;

// Rounds half to even, as the bar's arithmetic does.
double RoundHalfEven(double value) {
    // Under the default rounding mode nearbyint ties to even: 2.5 gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

Outcome<void> NotReduced(const QString& reason) {
    return Outcome<void>::Failed(reason);
}

void SetHelperLimits(int cpuSeconds) {
    // Runs in the child between fork and exec: only async-signal-safe calls here.
    platform::HelperLimits limits;
#ifndef GLYPHCASTER_SANITIZED_BUILD
    limits.addressSpaceBytes = kHelperAddressSpace;
#endif
    limits.fileSizeBytes = kHelperFileSize;
    limits.cpuSeconds = cpuSeconds;
    platform::EnterOwnGroupWithLimits(limits);
}
}  // namespace

QStringList ResizeArguments(Reduction reduction, const QString& workingCopy) {
    // No reduction gives no arguments, which Start reports as an invalid call; 50% gives -resize
    // 50% 50% FILE, the five-argument form ParseArguments takes.
    if (reduction == Reduction::None) return {};
    const QString percent = QString::number(PercentOf(reduction)) + u'%';
    return {QStringLiteral("-resize"), percent, percent, workingCopy};
}

QString WaitCaption(const QString& caption, int shown) {
    const QString wait = QStringLiteral("Please wait.. ") + QString::number(shown);
    // With caption "Reading" and 3 shown this gives "Reading, Please wait.. 3"; without a caption,
    // just the wait.
    return caption.isEmpty() ? wait : caption + QStringLiteral(", ") + wait;
}

std::optional<double> WaitBarValue(int shown, int barEveryPolls, int count, int startValue) {
    // Moves only on every barEveryPolls-th shown poll. With count 4, start 20 and a move every 2
    // polls, step is round(2.5) = 2 and the limit round(25 + 20 − 2) = 43, so shown 6 gives 26;
    // from a count of 20 up the step rounds to 0 and the value stays at the start.
    if (shown % barEveryPolls != 0 || count <= 0) return std::nullopt;
    const double step = RoundHalfEven(10.0 / count);
    const double limit = RoundHalfEven(100.0 / count + startValue - step);
    const double value = double(shown / barEveryPolls) * step + startValue;
    return value >= limit ? limit : value;
}

RunAndWait::RunAndWait(const Request& request, const ResizeTimings& timings, QObject* parent)
    : QObject(parent), request_(request), timings_(timings) {
    poll_.setInterval(timings_.poll);
    limit_.setSingleShot(true);
    limit_.setInterval(timings_.timeLimit);
    connect(&poll_, &QTimer::timeout, this, &RunAndWait::OnPoll);
    connect(&limit_, &QTimer::timeout, this, &RunAndWait::OnTimeLimit);
    connect(&process_, &QProcess::finished, this, &RunAndWait::OnFinished);
    connect(&process_, &QProcess::errorOccurred, this, &RunAndWait::OnError);
    // Standard error stays readable for OnFinished, which takes the helper's reason from it.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    // The CPU limit is the time limit in whole seconds plus five, so 30000 ms gives 35 seconds,
    // above the wall-clock limit.
    const int cpuSeconds = static_cast<int>(timings_.timeLimit.count() / 1000) + 5;
    process_.setChildProcessModifier([cpuSeconds] { SetHelperLimits(cpuSeconds); });
}

RunAndWait::~RunAndWait() {
    Kill();
}

void RunAndWait::Start() {
    // Nothing was shown on the bar yet, so the caption is not restored.
    if (request_.arguments.isEmpty()) {
        Finish(kErrorInvalidCall + kStartFailureOffset,
               NotReduced(QStringLiteral("no reduction was asked for")), false);
        return;
    }
    process_.start(request_.helper, request_.arguments, QIODevice::ReadOnly);
    if (process_.state() == QProcess::NotRunning) return;  // errorOccurred has finished the wait
    // KillGroup later passes this process id to KillProcessGroup.
    groupId_ = process_.processId();
    poll_.start();
    limit_.start();
}

void RunAndWait::Kill() {
    // After Finish nothing more is done; disconnecting before the kill keeps it from reaching
    // OnFinished, and the wait is bounded to a second.
    if (done_) return;
    done_ = true;
    poll_.stop();
    limit_.stop();
    KillGroup();
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

void RunAndWait::OnPoll() {
    ++polls_;
    // The first quietPolls − 1 polls show nothing; the poll that reaches quietPolls shows 0.
    if (polls_ < timings_.quietPolls) return;
    const int shown = polls_ - timings_.quietPolls;
    emit captionChanged(WaitCaption(request_.caption, shown));
    if (const std::optional<double> value =
            WaitBarValue(shown, timings_.barEveryPolls, request_.count, request_.startValue))
        emit barValueChanged(*value);
}

void RunAndWait::OnFinished(int exitCode, QProcess::ExitStatus status) {
    KillGroup();  // anything the helper left behind goes with it
    if (status == QProcess::CrashExit) {
        Finish(exitCode, NotReduced(QStringLiteral("the resize helper stopped unexpectedly")),
               true);
        return;
    }
    if (exitCode == 0) {
        Finish(exitCode, {}, true);
        return;
    }
    // A failing helper prints its reason alone on standard error; only when that is empty does the
    // exit code make the reason.
    const QString said = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    Finish(exitCode,
           NotReduced(said.isEmpty()
                          ? QStringLiteral("the resize helper failed with code %1").arg(exitCode)
                          : said),
           true);
}

void RunAndWait::OnError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // crashes and kills arrive through finished
    // An existing helper that cannot start is reported as permission denied, a missing one as not
    // found, both shifted by the start failure offset.
    const int number =
        QFileInfo::exists(request_.helper) ? kErrorPermissionDenied : kErrorFileNotFound;
    Finish(number + kStartFailureOffset,
           NotReduced(QStringLiteral("the resize helper \"%1\" could not start: %2")
                          .arg(request_.helper, process_.errorString())),
           false);
}

void RunAndWait::OnTimeLimit() {
    KillGroup();
    // Disconnected before the kill so the finish it causes is not reported as a crash; -1 marks
    // the time limit.
    process_.disconnect(this);
    process_.kill();
    process_.waitForFinished(1000);
    Finish(
        -1,
        NotReduced(QStringLiteral("the resize helper took longer than %1 seconds and was stopped")
                       .arg(timings_.timeLimit.count() / 1000.0)),
        true);
}

void RunAndWait::Finish(qint32 result, const Outcome<void>& reduced, bool restoreCaption) {
    // The done_ flag makes the first ending the only one reported; a later Finish or Kill does
    // nothing.
    if (done_) return;
    done_ = true;
    poll_.stop();
    limit_.stop();
    if (restoreCaption)
        emit captionChanged(request_.caption.isEmpty() ? kIdleBarCaption : request_.caption);
    emit finished(result, reduced);
}

void RunAndWait::KillGroup() {
    platform::KillProcessGroup(groupId_);
    // Clearing the id means later calls no longer name the helper's group.
    groupId_ = 0;
}

}  // namespace glyphcaster
