// The design's window: its controls wired to the commands, the conversion job and the list.
#include "app/window/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/entryactions.h"
#include "app/window/filelistview.h"
#include "app/window/groupfocus.h"
#include "app/window/hoverpointer.h"
#include "app/window/optioncontrols.h"
#include "common/errorreport.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/reportingsteps.h"
#include "convert/outputnaming.h"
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
    : QWidget(parent, parent ? Qt::Widget
                             : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      settings_(settings),
      options_(options),
      ui_(CreateForm1Controls(this)) {
    if (!options_.openUrl)
        options_.openUrl = [this](const QUrl& url) { OpenOnTheDesktop(url, dialogs_); };
    ui_.ListView1->setFileList(&fileList_);
    ui_.ListView1->setBusyTest([this] { return pointer_.busy(); });
    const QPixmap carryImage(options_.programFolder + QStringLiteral("/drag.ico"));
    if (!carryImage.isNull()) ui_.ListView1->setCarryCursor(QCursor(carryImage));
    filler_ = std::make_unique<ListFiller>(fileList_, dialogs_);
    optionControls_ = std::make_unique<OptionControls>(
        OptionControls::Controls{ui_.Option1, ui_.Option2, ui_.Option3, ui_.Combo1, ui_.Option4,
                                 ui_.Option5, ui_.Frame4, ui_.Text1},
        settings_, dialogs_, lastFolder_);
    entryActions_ = new EntryActions(
        *ui_.ListView1, [this](int position) { return RunOptionsFor(position); }, dialogs_,
        settings_, {options_.openUrl, options_.showInFolder}, this);
    connect(optionControls_.get(), &OptionControls::choicesChanged, entryActions_,
            &EntryActions::FollowChoices);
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
    settingsOfJob.helperPath = options_.resizeHelper.isEmpty()
                                   ? options_.programFolder + QStringLiteral("/glyphcaster-resize")
                                   : options_.resizeHelper;
    settingsOfJob.temporaryRoot = TemporaryRoot();
    settingsOfJob.timings = options_.resizeTimings;
    // A picture named without an extension has no working copy here: it fails at its load.
    settingsOfJob.convertsNamesWithoutExtension = false;
    // While the current picture is shown and written, the next two are prepared, one on each core.
    settingsOfJob.picturesInFlight = 3;
    job_ = std::make_unique<ConversionJob>(
        ItemSource{[this] { return fileList_.Count(); },
                   [this](int position) -> std::optional<QString> {
                       if (position < 1 || position > fileList_.Count()) return std::nullopt;
                       return fileList_.TextAt(position);
                   },
                   [this](int position) {
                       if (position < 1 || position > fileList_.Count()) return QString();
                       return fileList_.AddedFromAt(position);
                   }},
        [this] { return RunOptions(); }, settingsOfJob);
    ConnectCommands();
    ConnectJob();
    LandTabOnChosenOptions(this);
    // Decided before the window is first shown: the style sheet's fonts and colours reach the
    // controls when they are first polished, which must happen in their final places.
    if (const QScreen* screen = this->screen()) FitToScreen(screen->availableGeometry());
}

Form1::~Form1() = default;

void Form1::ConnectCommands() {
    for (QPushButton* button : {ui_.PushButton1, ui_.PushButton2, ui_.PushButton3, ui_.PushButton4,
                                ui_.PushButton5, ui_.PushButton7})
        button->installEventFilter(&returnClicks_);
    connect(ui_.PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(ui_.PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(ui_.PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(ui_.PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(ui_.PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ui_.PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    // Esc stops a run after the picture being written; the list stays as it is. (Inside the
    // main window its menu's Stop item has the key.)
    if (isWindow()) {
        auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        stop->setObjectName(QStringLiteral("StopShortcut"));
        connect(stop, &QShortcut::activated, this, [this] { job_->Stop(); });
    }
    connect(ui_.ListView1, &FileListView::filesDropped, this, [this](const QList<QUrl>& urls) {
        AddDroppedPaths(dialogs_, *filler_, LocalPathsOf(urls));
    });
}

// The job tells, the window shows. Reports and messages are modal: the job waits for them.
void Form1::ConnectJob() {
    connect(job_.get(), &ConversionJob::busyChanged, this, &Form1::HoldBusyForJob);
    connect(job_.get(), &ConversionJob::batchProgress, ui_.ProgressBar1, &CaptionBar::Show);
    connect(job_.get(), &ConversionJob::pictureProgress, this,
            [this](int value) { ui_.ProgressBar2->Show(value, ui_.ProgressBar2->caption()); });
    connect(job_.get(), &ConversionJob::rendered, ui_.RichTextBox1, &ColouredTextView::Show);
    connect(job_.get(), &ConversionJob::written, entryActions_, &EntryActions::RememberResult);
    connect(job_.get(), &ConversionJob::failed, this, &Form1::ShowJobFailure);
    connect(job_.get(), &ConversionJob::message, this, &Form1::ShowPlainMessage);
}

void Form1::ShowJobFailure(const JobFailure& failure) {
    if (collectingFailures_) {
        collectedFailures_ << QStringLiteral("%1: %2").arg(failure.source, failure.reason);
        return;
    }
    ShowErrorReport(dialogs_, failure.description, ReportLocation::Convert, failure.label);
}

void Form1::ShowPlainMessage(const QString& text) {
    // The run's closing word comes after the list of what failed in it.
    if (!jobHoldsBusy_ && !collectedFailures_.isEmpty()) ShowCollectedFailures();
    MessageRequest request{QString(), text, MessageIcon::None, MessageButtons::Ok};
    // Adjusted tones change every result: the closing word of a run made with them says so.
    if (!jobHoldsBusy_ && !runAdjusted_.isEmpty())
        request.details = QStringLiteral(
                              "Made with adjusted tones: %1. Options ▸ Reset "
                              "Adjustments sets them back.")
                              .arg(std::exchange(runAdjusted_, {}));
    dialogs_.ShowMessage(request);
}

void Form1::ShowCollectedFailures() {
    const QStringList failures = std::exchange(collectedFailures_, {});
    MessageRequest request{
        QString(),
        failures.size() == 1
            ? QStringLiteral("1 picture could not be converted.")
            : QStringLiteral("%1 pictures could not be converted.").arg(failures.size()),
        MessageIcon::Warning, MessageButtons::Ok};
    request.details = failures.join(u'\n');
    dialogs_.ShowMessage(request);
}

void Form1::HoldBusyForJob(bool busy) {
    if (busy == jobHoldsBusy_) return;
    jobHoldsBusy_ = busy;
    pointer_.SetHolding(busy);
    // Read as the run starts: a change made during a run applies to the next one.
    if (busy) {
        collectingFailures_ = StoredCollectFailures(settings_);
        collectedFailures_.clear();
        runAdjusted_ = AdjustmentsInWords(RunOptions().adjustments);
    }
}

void Form1::PushButton1_Click() {
    AddFilesFromDialog(dialogs_, fileList_, PictureFileExtensions());
}

void Form1::PushButton2_Click() {
    job_->Start();
}

void Form1::PushButton3_Click() {
    AddFolderTree(dialogs_, settings_, *filler_, lastFolder_,
                  [this](bool busy) { pointer_.SetHolding(busy); });
}

void Form1::PushButton4_Click() {
    LoadSamples(dialogs_, settings_, fileList_, options_.programFolder, options_.openUrl);
}

void Form1::PushButton5_Click() {
    if (pointer_.busy()) return;
    ReportingSteps(dialogs_, ReportLocation::ClearList).Run(kClearList, [this] {
        fileList_.Clear();
    });
}

void Form1::PushButton7_Click() {
    optionControls_->BrowseOutputFolder();
}

// Paths that do not exist are named in one plain message, not reported one by one as a drop's
// vanished entries are: a mistyped name is no fault of the program's.
void Form1::AddCommandLinePaths(const QStringList& paths) {
    QStringList existing;
    QStringList missing;
    for (const QString& path : paths)
        (FolderExists(path) == FolderState::Unreadable ? missing : existing) << path;
    if (!existing.isEmpty()) AddDroppedPaths(dialogs_, *filler_, existing);
    if (!missing.isEmpty())
        dialogs_.ShowMessage(
            {QString(),
             (missing.size() == 1 ? QStringLiteral("This file does not exist:\n")
                                  : QStringLiteral("These files do not exist:\n")) +
                 missing.join(u'\n'),
             MessageIcon::Warning, MessageButtons::Ok});
}

// Closing the window ends the program at once, also in the middle of a run.
void Form1::closeEvent(QCloseEvent* event) {
    job_->Abort();
    filler_->Abort();
    entryActions_->ClosePreview();
    event->accept();
}

// The window the client area is shown in: itself, or the window around it with the menu bar.
void Form1::CentreOnScreen() {
    QWidget* shown = window();
    const QScreen* screen = shown->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QRect frame = shown->frameGeometry();
    frame.moveCenter(available.center());
    // A window as large as the screen keeps its title bar on it.
    shown->move(qMax(frame.left(), available.left()), qMax(frame.top(), available.top()));
}

ConversionOptions Form1::RunOptions() const {
    WindowChoices choices = optionControls_->Read();
    choices.menu = StoredOptionsMenuChoices(settings_);
    return RunOptionsOf(choices);
}

ConversionOptions Form1::RunOptionsFor(int position) const {
    if (position < 1 || position > fileList_.Count()) return RunOptions();
    return ChoicesForEntry(RunOptions(), fileList_.TextAt(position),
                           fileList_.AddedFromAt(position));
}

QString Form1::ChosenOutputFolder() const {
    const ConversionOptions choices = RunOptions();
    return choices.output == OutputChoice::Folder ? choices.outputFolder : QString();
}

void Form1::OpenOutputFolder() {
    const QString folder = ChosenOutputFolder();
    if (folder.isEmpty()) {
        ShowPlainMessage(QStringLiteral("Results are written beside each picture."));
        return;
    }
    OpenFolder(folder);
}

void Form1::OpenFolder(const QString& folder) {
    options_.openUrl(QUrl::fromLocalFile(folder));
}

void Form1::FitToScreen(const QRect& available) {
    if (scroller_ || (available.width() >= width() && available.height() >= height())) return;
    // Room for the title bar too: its height is known once the window is on screen, so until
    // then the style's guess serves. Where the layout must scroll down, the window grows by the
    // scroll bar, if it can, so that it need not scroll across as well.
    const int titleBar =
        qMax(frameGeometry().height() - height(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int height = qMin(this->height(), available.height() - titleBar);
    const int scrollBar =
        height < this->height() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    ShowInsideScrollingArea(QSize(qMin(width() + scrollBar, available.width()), height));
}

// The controls move onto one canvas of the window's own size inside the scrolling area, in their
// places; the window takes the size that fits. The keyboard focus is kept in sight.
void Form1::ShowInsideScrollingArea(const QSize& fitted) {
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("Form1Canvas"));
    canvas->setFixedSize(size());
    // The window's font and colours, which the controls had from the window itself.
    canvas->setFont(font());
    canvas->setPalette(palette());
    canvas->setAutoFillBackground(true);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        const bool shown = !child->isHidden();
        child->setParent(canvas);
        child->setVisible(shown);
    }
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("Form1Scroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(canvas);
    setFixedSize(fitted);
    scroller_->setGeometry(rect());
    scroller_->show();
    ApplyTabOrder(this, ui_);
    connect(qApp, &QApplication::focusChanged, scroller_, [this, canvas](QWidget*, QWidget* now) {
        if (now && canvas->isAncestorOf(now)) scroller_->ensureWidgetVisible(now);
    });
}

void Form1::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        CentreOnScreen();
    }
    QWidget::showEvent(event);
}

}  // namespace glyphcaster
