#pragma once

#include <QString>

#include "common/dialogs.h"

namespace glyphcaster {

// The procedures that report their failures, each with the location text the report shows.
enum class ReportLocation {
    AddFiles,
    Convert,
    AddFolder,
    FormLoad,
    Samples,
    ClearList,
    BrowseOutputFolder,
    FolderScan,
};

QString LocationText(ReportLocation location);

// The report's message, exactly as the box shows it (lone carriage returns included).
QString ComposeErrorReport(const QString& description, ReportLocation location, int label);

// Shows the modal report and returns when the user dismisses it.
void ShowErrorReport(Dialogs& dialogs, const QString& description, ReportLocation location,
                     int label);

}  // namespace glyphcaster
