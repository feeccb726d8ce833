// The window's start-up: the load step and what it calls.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "app/desktop/programicon.h"
#include "app/window/cursorfile.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "app/window/optioncontrols.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/systemfolders.h"
#include "common/reportingsteps.h"

namespace glyphcaster {

namespace {
const QString kProductName = QStringLiteral("Glyphcaster");
const QString kListColumnTitle = QStringLiteral("Image File(s)");
constexpr int kListColumnTwips = 7000;
constexpr int kMaxTitleLength = 40;

// The statements of the load step, as its reports name them.
enum LoadLabel {
    kApplySkin = 100,
    kCaptionAndIcon = 102,
    kFindPointerFile = 104,
    kLoadPointerFile = 106,
    kSiteVisit = 108,
    kRecordSamples = 110,
    kRecordSamplesAgain = 130,
    kListColumn = 132,
    kListColumnWidth = 134,
    kAddFirstRamp = 136,  // the four ramps: 136, 138, 140, 142
    kRestoreRamp = 144,
    kCompareSize1 = 146,
    kChooseSize1 = 148,
    kCompareSize2 = 150,
    kChooseSize2 = 152,
    kCompareSize3 = 154,
    kChooseSize3 = 156,
    kRestoreFolderChoice = 158,
    kRestoreBesideChoice = 160,
    kTestFolderChoice = 162,
    kEnableFolderFrame = 164,
    kDisableFolderFrame = 166,
    kRestoreOutputFolder = 168,
};
constexpr int kLabelStep = 2;
}  // namespace

QString ApplicationTitleOf(const QString& productName) {
    QString title = productName;
    do {
        const qsizetype blank = title.lastIndexOf(u' ');
        if (blank < 0) break;  // a name without a blank serves whole
        title.truncate(blank);
    } while (title.size() > kMaxTitleLength);
    return title;
}

void Form1::Form_Load() {
    ReportingSteps steps(dialogs_, ReportLocation::FormLoad);
    steps.Run(kApplySkin, [this] { ApplySkin(); });
    steps.Run(kCaptionAndIcon, [this] {
        setWindowTitle(kProductName);
        setWindowIcon(ProgramIcon());
        dialogs_.SetApplicationTitle(ApplicationTitleOf(kProductName));
    });
    const QString pointerFile = options_.programFolder + QStringLiteral("/HAND-M.CUR");
    bool hasPointerFile = false;
    steps.Run(kFindPointerFile, [&] { hasPointerFile = FileExists(pointerFile); });
    if (hasPointerFile)
        steps.Run(kLoadPointerFile, [&] { pointer_.SetCustomCursor(LoadCursorFile(pointerFile)); });
    steps.Run(kSiteVisit, [this] { OccasionalSiteVisit(); });
    steps.Run(kRecordSamples, [this] {
        // The first look at the settings: a file that cannot be read is reported here, once.
        if (!settings_.loadFailure().isEmpty()) throw Failure(settings_.loadFailure());
        RecordSamples();
    });
    steps.Run(kRecordSamplesAgain, [this] {
        if (settings_.GetSetting(SettingKey::Snapshot).isEmpty())
            RecordSampleFiles(settings_, options_.programFolder);
    });
    steps.Run(kListColumn, [this] { fileList_.SetColumnTitle(kListColumnTitle); });
    steps.Run(kListColumnWidth,
              [this] { ui_.ListView1->setColumnWidth(0, TwipsToPixels(kListColumnTwips)); });
    for (int i = 0; i < PresetRamps().size(); ++i)
        steps.Run(kAddFirstRamp + kLabelStep * i,
                  [this, i] { optionControls_->AddRamp(PresetRamps().at(i)); });
    steps.Run(kRestoreRamp, [this] { optionControls_->RestoreRamp(); });
    RestoreOptions(steps);
    steps.Run(kRestoreOutputFolder, [this] { RestoreOutputFolder(); });
}

// Samples are recorded while none are; when the program has moved, where it is now.
void Form1::RecordSamples() {
    if (settings_.GetSetting(SettingKey::Snapshot).isEmpty()) {
        RecordSampleFiles(settings_, options_.programFolder);
    } else {
        RecordSampleFilesAgainIfMoved(settings_, options_.programFolder);
    }
}

// The stored size choice is compared as text three times, then the output choices follow the
// truth rule, and the folder frame follows the folder choice.
void Form1::RestoreOptions(ReportingSteps& steps) {
    const struct {
        LoadLabel compare, choose;
        int choice;
    } sizes[] = {{kCompareSize1, kChooseSize1, 1},
                 {kCompareSize2, kChooseSize2, 2},
                 {kCompareSize3, kChooseSize3, 3}};
    for (const auto& size : sizes) {
        bool matches = false;
        steps.Run(size.compare, [&] { matches = optionControls_->StoredSizeIs(size.choice); });
        if (matches) {
            steps.Run(size.choose, [&] { optionControls_->ChooseSize(size.choice); });
            break;
        }
    }
    steps.Run(kRestoreFolderChoice, [this] { optionControls_->RestoreFolderChoice(); });
    steps.Run(kRestoreBesideChoice, [this] { optionControls_->RestoreBesideChoice(); });
    bool folderChosen = false;
    steps.Run(kTestFolderChoice, [&] { folderChosen = optionControls_->FolderChosen(); });
    steps.Run(folderChosen ? kEnableFolderFrame : kDisableFolderFrame,
              [&] { optionControls_->EnableFolderFrame(folderChosen); });
}

void Form1::RestoreOutputFolder() {
    const QString desktop =
        options_.desktopFolder ? options_.desktopFolder() : platform::DesktopOrHomeFolder();
    if (desktop.isEmpty()) throw Failure(QStringLiteral("The desktop folder cannot be found."));
    optionControls_->RestoreOutputFolder(desktop + kSeparator);
}

// The optional skin beside the program: when "x/o.cjs" is a plain file, the window, its frames
// and its option buttons take the button-face colour and the file is applied as a style sheet.
void Form1::ApplySkin() {
    const QString skin = options_.programFolder + QStringLiteral("/x/o.cjs");
    if (!IsExistingFile(skin)) return;
    const QPalette theme = QApplication::palette();
    const QColor buttonFace = theme.color(QPalette::Active, QPalette::Button);
    const QColor buttonText = theme.color(QPalette::Active, QPalette::ButtonText);
    SetFrameColours(this, buttonFace, buttonText);
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("Cannot read the skin \"%1\": %2").arg(skin, file.errorString()));
    SetFrameColours(this, buttonFace, buttonText,
                    QStringLiteral("\n") + QString::fromUtf8(file.readAll()));
}

// Now and then (one start in a hundred) the maker's site opens in the browser.
void Form1::OccasionalSiteVisit() {
    const int draw = options_.drawOneToHundred
                         ? options_.drawOneToHundred()
                         : static_cast<int>(QRandomGenerator::global()->bounded(1, 101));
    if (draw == 7 && !options_.siteUrl.isEmpty()) options_.openUrl(QUrl(options_.siteUrl));
}

}  // namespace glyphcaster
