// Runs labelled steps, reporting each failure and going on with the next.
#include "common/reportingsteps.h"

#include "common/outcome.h"

namespace glyphcaster {

bool ReportingSteps::Run(int label, const std::function<void()>& step) {
    const Outcome<void> outcome = Attempt(step);
    if (!outcome) Report(label, outcome.failure());
    return outcome.ok();
}

void ReportingSteps::Report(int label, const QString& description) {
    ++failures_;
    ShowErrorReport(dialogs_, description, location_, label);
}

}  // namespace glyphcaster
