#pragma once

#include <functional>

#include "common/dialogs.h"
#include "common/errorreport.h"

namespace glyphcaster {

// Runs the labelled steps of a reporting command: a step that fails is reported with the
// command's location text and the step's label, and the command carries on with its next step.
class ReportingSteps {
public:
    ReportingSteps(Dialogs& dialogs, ReportLocation location)
        : dialogs_(dialogs), location_(location) {}

    // Returns whether the step finished without a failure.
    bool Run(int label, const std::function<void()>& step);
    // Reports a failure found without running a step (for example one a worker thread returned).
    void Report(int label, const QString& description);

    int failures() const { return failures_; }

private:
    Dialogs& dialogs_;
    ReportLocation location_;
    int failures_ = 0;
};

}  // namespace glyphcaster
