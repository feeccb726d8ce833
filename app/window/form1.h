#pragma once

// The design's window (its client area): the controls in their places and the commands of its
// buttons.

#include <QWidget>
#include <memory>

#include "app/window/form1layout.h"
#include "app/window/returnclicks.h"
#include "app/window/windowpointer.h"
#include "buildconfig.h"
#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "convert/conversionjob.h"
#include "filelist/filelistmodel.h"
#include "filelist/listfiller.h"
#include "samples/samples.h"

class QScrollArea;

namespace glyphcaster {

class EntryActions;
class HoverPointer;
class OptionControls;

struct Form1Options {
    explicit Form1Options(const QString& folder = {}) : programFolder(folder) {}

    QString programFolder;  // the folder of the program and its helper and optional files
    QString resizeHelper;   // empty: glyphcaster-resize in the program folder
    ResizeTimings resizeTimings;
    FolderOpener openUrl;  // empty: the desktop's file manager or browser
    std::function<void(const QString&)> showInFolder;  // empty: ShowInFileManager
    std::function<int()> drawOneToHundred;             // empty: a uniform random draw
    std::function<QString()> desktopFolder;            // empty: platform::DesktopOrHomeFolder()
    QString siteUrl = QString::fromUtf8(buildconfig::kSiteUrl);  // empty: never visited
};

// The caption of boxes without their own: the product name cut at its last blank (more than
// once while longer than 40 characters); a name without a blank serves whole.
QString ApplicationTitleOf(const QString& productName);

// The program's one window: the design's controls (form1layout.h), the commands behind them,
// start-up, and the conversion job's signals shown in the bars, the pointer and the boxes.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // A window of its own, or, with a parent, the client area inside the parent's window.
    Form1(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options,
          QWidget* parent = nullptr);
    ~Form1() override;

    PointerState pointerState() const { return pointer_.state(); }
    void SetPointerState(PointerState state) { pointer_.Set(state); }
    FileListModel& fileList() { return fileList_; }
    ConversionJob& conversionJob() { return *job_; }
    ListFiller& listFiller() { return *filler_; }
    EntryActions& entryActions() { return *entryActions_; }
    const Form1Controls& controls() const { return ui_; }

    // The run's choices as they stand: the controls, and the Options menu as stored; for the
    // entry at a position, with Keep Folders, the folder it was added from as its tree's base.
    ConversionOptions RunOptions() const;
    ConversionOptions RunOptionsFor(int position) const;

    // Shows the chosen output folder in the file manager (or says that results go beside
    // their pictures).
    void OpenOutputFolder();
    // Shows a folder in the file manager.
    void OpenFolder(const QString& folder);
    // The folder results go into, or empty when they go beside their pictures.
    QString ChosenOutputFolder() const;

    // Start-up: restores every stored choice; each step that fails is reported and the next
    // one runs.
    void Form_Load();

    // Files and folders named on the command line (or by a file manager's "Open With"), added to
    // the list as a drop adds them.
    void AddCommandLinePaths(const QStringList& paths);

    // On a screen whose free area cannot hold the window (a laptop at 150 or 200 % scaling), the
    // unchanged layout is shown inside a scrolling area that fits; otherwise nothing changes.
    void FitToScreen(const QRect& available);

    // The commands of the design's buttons.
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectCommands();
    void ConnectJob();
    void ShowJobFailure(const JobFailure& failure);
    void ShowPlainMessage(const QString& text);
    void ShowCollectedFailures();
    void HoldBusyForJob(bool busy);
    void ApplySkin();
    void OccasionalSiteVisit();
    void RecordSamples();
    void RestoreOptions(class ReportingSteps& steps);
    void RestoreOutputFolder();
    void CentreOnScreen();
    void ShowInsideScrollingArea(const QSize& fitted);

    Dialogs& dialogs_;
    SettingsStore& settings_;
    Form1Options options_;
    Form1Controls ui_;
    WindowPointer pointer_{this};
    FileListModel fileList_;
    std::unique_ptr<ListFiller> filler_;
    QString lastFolder_;  // the program-wide last-folder text
    std::unique_ptr<OptionControls> optionControls_;
    std::unique_ptr<HoverPointer> hover_;
    EntryActions* entryActions_ = nullptr;  // a child of the window
    std::unique_ptr<ConversionJob> job_;
    ReturnClicks returnClicks_;
    bool jobHoldsBusy_ = false;
    bool collectingFailures_ = false;  // this run's failures are listed at its end
    QString runAdjusted_;  // the tones this run adjusted, in words; said with its closing word
    QStringList collectedFailures_;
    bool centred_ = false;
    QScrollArea* scroller_ = nullptr;  // only on a screen too small for the window
};

}  // namespace glyphcaster
