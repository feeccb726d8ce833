// The error report box: its text, naming the procedure and the statement where work failed.
#include "common/errorreport.h"

#include "buildconfig.h"

namespace glyphcaster {

namespace {
// Pairs a report location with the fixed text the report puts before the line label.
struct LocationEntry {
    ReportLocation location;
    const char* text;
};

// LocationText searches these rows in order, so a location listed twice would only ever show its
// first row.
constexpr LocationEntry kLocations[] = {
    {ReportLocation::AddFiles, "in Pictoscribe2021/08/31.Form1.PushButton1_Click "},
    {ReportLocation::Convert, "in Pictoscribe2021/08/31.Form1.PushButton2_Click "},
    {ReportLocation::AddFolder, "in Pictoscribe2021/08/31.Form1.PushButton3_Click "},
    {ReportLocation::FormLoad, "in Pictoscribe2021/08/31.Form1.Form_Load "},
    {ReportLocation::Samples, "in Pictoscribe2021/08/31.Form1.PushButton4_Click "},
    {ReportLocation::ClearList, "in Pictoscribe2021/08/31.Form1.PushButton5_Click "},
    {ReportLocation::BrowseOutputFolder, "in Pictoscribe2021/08/31.Form2.PushButton7_Click "},
    {ReportLocation::FolderScan, "in Kestrelton2021/08/31.AddFolder.GetSubDirectories2016 "},
};

constexpr char kReportTitle[] = "Application Error";
constexpr char kScreenshotRequest[] = "Please email screenshot of this message to ";
}  // namespace

QString LocationText(ReportLocation location) {
    // A linear scan; a location with no row gives an empty text, and the report then runs from the
    // line break straight to "at line".
    for (const LocationEntry& entry : kLocations)
        if (entry.location == location) return QString::fromLatin1(entry.text);
    return {};
}

QString ComposeErrorReport(const QString& description, ReportLocation location, int label) {
    return description + QStringLiteral("\r\n") + LocationText(location) +
           QStringLiteral("at line ") + QString::number(label) + QStringLiteral("\r\r") +
           QLatin1String(kScreenshotRequest) + QString::fromUtf8(buildconfig::kSupportEmail);
}

void ShowErrorReport(Dialogs& dialogs, const QString& description, ReportLocation location,
                     int label) {
    // The box gets a warning icon and a single OK button.
    dialogs.ShowMessage({QString::fromLatin1(kReportTitle),
                         ComposeErrorReport(description, location, label), MessageIcon::Warning,
                         MessageButtons::Ok});
}

}  // namespace glyphcaster
