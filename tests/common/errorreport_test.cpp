// Tests of the error report's text and the report-and-resume steps.
#include <gtest/gtest.h>

#include "buildconfig.h"
#include "common/errorreport.h"
#include "common/failure.h"
#include "common/reportingsteps.h"
#include "support/printers.h"
#include "support/scripteddialogs.h"

namespace glyphcaster {
namespace {

TEST(ErrorReport, ComposesDescriptionLocationLabelAndRequest) {
    const QString expected = QStringLiteral(
                                 "File not found\r\n"
                                 "in Pictoscribe2021/08/31.Form1.PushButton2_Click at line 142\r\r"
                                 "Please email screenshot of this message to ") +
                             QString::fromUtf8(buildconfig::kSupportEmail);
    EXPECT_EQ(ComposeErrorReport(QStringLiteral("File not found"), ReportLocation::Convert, 142),
              expected);
}

// The box each reporting procedure shows, as the user reads it: the failure's description; on the
// next line the procedure's location text (object and procedure name, then a space) directly
// followed by "at line " and the label; an empty line made of two lone carriage returns; the
// request to send a screenshot. The folder scan's text names its own module and project, and the
// browse command's names Form2.
TEST(ErrorReport, LocationTextsOfEveryReportingProcedure) {
    const struct {
        ReportLocation location;
        int label;
        const char* shown;  // the box's text up to the request
    } cases[] = {
        {ReportLocation::AddFiles, 100,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.PushButton1_Click at line 100\r\r"},
        {ReportLocation::Convert, 142,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.PushButton2_Click at line 142\r\r"},
        {ReportLocation::AddFolder, 104,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.PushButton3_Click at line 104\r\r"},
        {ReportLocation::FormLoad, 126,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.Form_Load at line 126\r\r"},
        {ReportLocation::Samples, 102,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.PushButton4_Click at line 102\r\r"},
        {ReportLocation::ClearList, 100,
         "Access denied\r\nin Pictoscribe2021/08/31.Form1.PushButton5_Click at line 100\r\r"},
        {ReportLocation::BrowseOutputFolder, 108,
         "Access denied\r\nin Pictoscribe2021/08/31.Form2.PushButton7_Click at line 108\r\r"},
        {ReportLocation::FolderScan, 1000,
         "Access denied\r\nin Kestrelton2021/08/31.AddFolder.GetSubDirectories2016 at line "
         "1000\r\r"},
    };
    for (const auto& c : cases) {
        testing::ScriptedDialogs dialogs;
        ShowErrorReport(dialogs, QStringLiteral("Access denied"), c.location, c.label);
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.shown;
        EXPECT_EQ(dialogs.messages[0].text, QLatin1String(c.shown) +
                                                "Please email screenshot of this message to " +
                                                QString::fromUtf8(buildconfig::kSupportEmail));
    }
}

TEST(ErrorReport, IsAWarningBoxWithOkOnlyAndItsOwnTitle) {
    testing::ScriptedDialogs dialogs;
    ShowErrorReport(dialogs, QStringLiteral("Disk full"), ReportLocation::FolderScan, 104);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral(
        "Disk full\r\nin Kestrelton2021/08/31.AddFolder.GetSubDirectories2016 at line 104\r\r")));
}

TEST(ReportingSteps, EachFailingStepIsReportedWithItsLabelAndTheProcedureGoesOn) {
    testing::ScriptedDialogs dialogs;
    ReportingSteps steps(dialogs, ReportLocation::AddFolder);
    QStringList done;
    steps.Run(100, [] { throw Failure(QStringLiteral("first")); });
    steps.Run(102, [&] { done << "102"; });
    steps.Run(104, [] { throw std::runtime_error("second"); });
    const bool lastSucceeded = steps.Run(106, [&] { done << "106"; });

    EXPECT_TRUE(lastSucceeded);
    EXPECT_EQ(done, QStringList({"102", "106"}));
    EXPECT_EQ(steps.failures(), 2);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral(
        "first\r\nin Pictoscribe2021/08/31.Form1.PushButton3_Click at line 100\r\r")));
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral(
        "second\r\nin Pictoscribe2021/08/31.Form1.PushButton3_Click at line 104\r\r")));
}

}  // namespace
}  // namespace glyphcaster
