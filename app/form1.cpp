/*
 * The program's main window: the constructor builds the controls through CreateForm1Controls, then
 * a list filler, the option controls, the entry actions, the hover pointer and a ConversionJob
 * that reads list items and options through callbacks, and wires commands and job signals last.
 * Buttons, drops and command-line paths all feed one file list, through the dialogs, the filler or
 * a folder scan. The busy pointer is held both by the job and by folder scans; while it is held,
 * clearing is refused and the list view's busy test answers true. Closing aborts the job, the
 * filler and the preview before accepting.
 */
#include "app/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/captionbar.h"
#include "app/colouredtextview.h"
#include "app/entryactions.h"
#include "app/filelistview.h"
#include "app/hoverpointer.h"
#include "app/optioncontrols.h"
#include "common/errorreport.h"
#include "common/reportingsteps.h"
#include "convert/pictureloader.h"
#include "filelist/addfiles.h"
#include "filelist/addfolder.h"

namespace glyphcaster {

namespace {
// The clear-list command's one reporting statement.
enum ClearLabel { kClearList = 100 };
}  // namespace

Form1::Form1(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      settings_(settings),
      options_(options),
      ui_(CreateForm1Controls(this)) {
    // Callers may inject an opener; without one, links and folders go to the desktop's default
    // handler.
    if (!options_.openUrl)
        options_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ui_.ListView1->setFileList(&fileList_);
    ui_.ListView1->setBusyTest([this] { return pointer_.busy(); });
    // The carrying cursor is used only when drag.ico loads from the program folder; otherwise the
    // list keeps its default drag cursor.
    const QPixmap carryImage(options_.programFolder + QStringLiteral("/drag.ico"));
    if (!carryImage.isNull()) ui_.ListView1->setCarryCursor(QCursor(carryImage));
    filler_ = std::make_unique<ListFiller>(fileList_, dialogs_);
    // lastFolder_ is handed both to the option controls and to the folder scan, so each sees the
    // folder the other last chose.
    optionControls_ = std::make_unique<OptionControls>(
        OptionControls::Controls{ui_.Option1, ui_.Option2, ui_.Option3, ui_.Combo1, ui_.Option4,
                                 ui_.Option5, ui_.Frame4, ui_.Text1},
        settings_, dialogs_, lastFolder_);
    entryActions_ = new EntryActions(*ui_.ListView1, *optionControls_, dialogs_, settings_,
                                     {options_.openUrl, options_.showInFolder}, this);
    hover_ = std::make_unique<HoverPointer>(
        pointer_, HoverPointer::Areas{
                      this,
                      {ui_.PushButton1, ui_.PushButton2, ui_.PushButton3, ui_.PushButton4,
                       ui_.PushButton5, ui_.PushButton7},
                      {ui_.Frame1, ui_.Frame2, ui_.Frame4, ui_.Frame5, ui_.Text1, ui_.RichTextBox1},
                      {ui_.Option1, ui_.Option2, ui_.Option3, ui_.Option4, ui_.Option5, ui_.Combo1,
                       ui_.ProgressBar1, ui_.ProgressBar2},
                      ui_.ListView1});
    JobSettings settingsOfJob;
    // An empty helper setting falls back to glyphcaster-resize beside the program.
    settingsOfJob.helperPath = options_.resizeHelper.isEmpty()
                                   ? options_.programFolder + QStringLiteral("/glyphcaster-resize")
                                   : options_.resizeHelper;
    settingsOfJob.temporaryRoot = TemporaryRoot();
    settingsOfJob.timings = options_.resizeTimings;
    // While the current picture is shown and written, the next two are prepared, one on each core.
    settingsOfJob.picturesInFlight = 3;
    // Items are numbered from 1: with 3 files, positions 1 to 3 give their texts, and 0 or 4 give
    // nullopt. Options are read anew each time the job asks, not fixed at construction.
    job_ = std::make_unique<ConversionJob>(
        ItemSource{[this] { return fileList_.Count(); },
                   [this](int position) -> std::optional<QString> {
                       if (position < 1 || position > fileList_.Count()) return std::nullopt;
                       return fileList_.TextAt(position);
                   }},
        [this] { return optionControls_->Read(); }, settingsOfJob);
    // Both run after job_, filler_ and entryActions_ exist, since the connections dereference
    // them.
    ConnectCommands();
    ConnectJob();
}

Form1::~Form1() = default;

void Form1::ConnectCommands() {
    // Every command button routes its events through returnClicks_ before its own handling.
    for (QPushButton* button : {ui_.PushButton1, ui_.PushButton2, ui_.PushButton3, ui_.PushButton4,
                                ui_.PushButton5, ui_.PushButton7})
        button->installEventFilter(&returnClicks_);
    connect(ui_.PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(ui_.PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(ui_.PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(ui_.PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(ui_.PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ui_.PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(ui_.ListView1, &FileListView::filesDropped, this,
            [this](const QList<QUrl>& urls) { AddDroppedPaths(dialogs_, *filler_, urls); });
}

// The job tells, the window shows. Reports and messages are modal: the job waits for them.
void Form1::ConnectJob() {
    // Busy changes go through HoldBusyForJob, not straight to the pointer, so repeated signals
    // stay balanced.
    connect(job_.get(), &ConversionJob::busyChanged, this, &Form1::HoldBusyForJob);
    connect(job_.get(), &ConversionJob::batchProgress, this,
            [this](int value, const QString& caption) {
                ui_.ProgressBar1->setValue(value);
                ui_.ProgressBar1->setCaption(caption);
            });
    connect(job_.get(), &ConversionJob::pictureProgress, ui_.ProgressBar2, &QProgressBar::setValue);
    connect(job_.get(), &ConversionJob::rendered, ui_.RichTextBox1, &ColouredTextView::Show);
    connect(job_.get(), &ConversionJob::failed, this, &Form1::ShowJobFailure);
    connect(job_.get(), &ConversionJob::message, this, &Form1::ShowPlainMessage);
}

void Form1::ShowJobFailure(const JobFailure& failure) {
    ShowErrorReport(dialogs_, failure.description, ReportLocation::Convert, failure.label);
}

void Form1::ShowPlainMessage(const QString& text) {
    dialogs_.ShowMessage({QString(), text, MessageIcon::None, MessageButtons::Ok});
}

void Form1::HoldBusyForJob(bool busy) {
    // Only a change holds or releases: two busyChanged(true) in a row hold once, so the job never
    // leaves an extra hold that would keep a folder scan's release from clearing the busy state.
    if (busy == jobHoldsBusy_) return;
    jobHoldsBusy_ = busy;
    if (busy) {
        pointer_.HoldBusy();
    } else {
        pointer_.ReleaseBusy();
    }
}

void Form1::PushButton1_Click() {
    AddFilesFromDialog(dialogs_, fileList_, PictureFileExtensions());
}

void Form1::PushButton2_Click() {
    job_->Start();
}

void Form1::PushButton3_Click() {
    // The scan holds the busy pointer for its own length through this callback, independently of
    // the job's hold.
    AddFolderTree(dialogs_, settings_, *filler_, lastFolder_, [this](bool busy) {
        if (busy) {
            pointer_.HoldBusy();
        } else {
            pointer_.ReleaseBusy();
        }
    });
}

void Form1::PushButton4_Click() {
    LoadSamples(dialogs_, settings_, fileList_, options_.programFolder, options_.openUrl);
}

void Form1::PushButton5_Click() {
    // While the job or a scan holds the pointer, the list may be in use, so the click does
    // nothing.
    if (pointer_.busy()) return;
    // Clearing runs as the one reporting step labelled kClearList under the ClearList location.
    ReportingSteps(dialogs_, ReportLocation::ClearList).Run(kClearList, [this] {
        fileList_.Clear();
    });
}

void Form1::PushButton7_Click() {
    optionControls_->BrowseOutputFolder();
}

// Closing the window ends the program at once, also in the middle of a run.
void Form1::AddCommandLinePaths(const QStringList& paths) {
    // Paths become file URLs so they take the same route as a drop; an empty list adds nothing and
    // shows nothing.
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    if (!urls.isEmpty()) AddDroppedPaths(dialogs_, *filler_, urls);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Work is stopped before the event is accepted, so nothing keeps writing after the window has
    // gone.
    job_->Abort();
    filler_->Abort();
    entryActions_->ClosePreview();
    event->accept();
}

void Form1::CentreOnScreen() {
    const QScreen* screen = this->screen();
    // A window not yet on any screen is left where it is.
    if (!screen) return;
    // The frame includes the decorations, so the whole window, title bar included, lands in the
    // middle of the available area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Form1::showEvent(QShowEvent* event) {
    // Only the first show centres; later shows keep wherever the user moved the window.
    if (!centred_) {
        centred_ = true;
        CentreOnScreen();
    }
    QWidget::showEvent(event);
}

}  // namespace glyphcaster
