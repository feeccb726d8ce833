#include "common/reportingsteps.h"

#include <new>

#include "common/failure.h"

namespace glyphcaster {

bool ReportingSteps::Run(int label, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const Failure& failure) {
        Report(label, failure.description());
    } catch (const std::bad_alloc&) {
        Report(label, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        Report(label, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void ReportingSteps::Report(int label, const QString& description) {
    ++failures_;
    ShowErrorReport(dialogs_, description, location_, label);
}

}  // namespace glyphcaster
