// Tests of the error report's text and the report-and-resume steps.
#include <gtest/gtest.h>

#include "buildconfig.h"
#include "common/errorreport.h"
#include "common/failure.h"
#include "common/reportingsteps.h"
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

TEST(ErrorReport, LocationTextsOfEveryReportingProcedure) {
    const std::pair<ReportLocation, const char*> expected[] = {
        {ReportLocation::AddFiles, "in Pictoscribe2021/08/31.Form1.PushButton1_Click "},
        {ReportLocation::Convert, "in Pictoscribe2021/08/31.Form1.PushButton2_Click "},
        {ReportLocation::AddFolder, "in Pictoscribe2021/08/31.Form1.PushButton3_Click "},
        {ReportLocation::FormLoad, "in Pictoscribe2021/08/31.Form1.Form_Load "},
        {ReportLocation::Samples, "in Pictoscribe2021/08/31.Form1.PushButton4_Click "},
        {ReportLocation::ClearList, "in Pictoscribe2021/08/31.Form1.PushButton5_Click "},
        {ReportLocation::BrowseOutputFolder, "in Pictoscribe2021/08/31.Form2.PushButton7_Click "},
        {ReportLocation::FolderScan, "in Kestrelton2021/08/31.AddFolder.GetSubDirectories2016 "},
    };
    for (const auto& [location, text] : expected)
        EXPECT_EQ(LocationText(location), QLatin1String(text));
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
