#pragma once

#include <QWidget>
#include <memory>

#include "app/returnclicks.h"
#include "buildconfig.h"
#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "convert/conversionrun.h"
#include "filelist/addfolder.h"
#include "filelist/filelistmodel.h"
#include "filelist/listfiller.h"
#include "samples/samples.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace glyphcaster {

class CaptionBar;
class ColouredTextView;
class FileListView;

// The window's pointer: the busy state is what keeps removal and clearing out during long work.
enum class PointerState { Default = 0, Arrow = 1, Busy = 11, Custom = 99 };

struct Form1Options {
    explicit Form1Options(const QString& folder = {}) : programFolder(folder) {}

    QString programFolder;  // the folder of the program and its helper and optional files
    QString resizeHelper;   // empty: glyphcaster-resize in the program folder
    ResizeTimings resizeTimings;
    FolderOpener openUrl;                    // empty: the desktop's file manager or browser
    std::function<int()> drawOneToHundred;   // empty: a uniform random draw
    std::function<QString()> desktopFolder;  // empty: DesktopOrHomeFolder()
    QString siteUrl = QString::fromUtf8(buildconfig::kSiteUrl);  // empty: never visited
};

// The caption of boxes without their own: the product name cut at its last blank (more than
// once while longer than 40 characters); a name without a blank serves whole.
QString ApplicationTitleOf(const QString& productName);

// Where results go by default: the user's desktop folder; the home folder where there is no
// desktop folder (common on tiling desktops and servers), so the first conversion works.
QString DesktopOrHomeFolder();

// Positions in the window's design are in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int TwipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

// The program's one window. Its controls keep fixed places; the client area is 536 x 599 and
// cannot be resized. The picture holder and the coloured view lie beyond the right edge, so the
// user never sees them.
class Form1 : public QWidget, private ConversionHost {
    Q_OBJECT
public:
    Form1(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options,
          QWidget* parent = nullptr);
    ~Form1() override;

    PointerState pointerState() const { return pointerState_; }
    void SetPointerState(PointerState state);
    FileListModel& fileList() { return fileList_; }
    ConversionRun& conversionRun() { return *run_; }
    ListFiller& listFiller() { return *filler_; }

    // Start-up: restores every stored choice; each step that fails is reported and the next
    // one runs.
    void Form_Load();
    QString applicationTitle() const { return applicationTitle_; }

    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();

    FileListView* ListView1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    CaptionBar* ProgressBar1 = nullptr;
    CaptionBar* ProgressBar2 = nullptr;
    QLabel* PictureImage = nullptr;
    QLabel* Image1 = nullptr;
    ColouredTextView* RichTextBox1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the conversion run reads from and shows in the window.
    int ItemCount() const override;
    std::optional<QString> ItemText(int position) const override;
    Reduction ChosenReduction() const override;
    OutputChoice ChosenOutput() const override;
    QString OutputFolderText() const override;
    void SetBusyPointer(bool busy) override;
    void SetImageProgress(double value) override;
    void SetBatchCaption(const QString& caption) override;
    void SetBatchValue(double value) override;
    void ClearColouredView() override;
    void ShowColouredText(const ColouredText& rendered) override;

    void CreateControls();
    void ConnectCommands();
    void ConnectOptionHandlers();
    void WatchPointerMoves();
    void SetFrameBackground(const QColor& colour, const QColor& text,
                            const QString& extraStyle = {});
    void ApplySkin();
    void OccasionalSiteVisit();
    void RestoreOptions(class ReportingSteps& steps);
    void SetOptionChosen(QRadioButton* option, bool chosen);
    void StoreOutputChoice();
    void ApplyColours();
    void SetTabOrder();
    void CentreOnScreen();

    Dialogs& dialogs_;
    SettingsStore& settings_;
    Form1Options options_;
    FileListModel fileList_;
    std::unique_ptr<ListFiller> filler_;
    LastFolderText lastFolder_;
    std::shared_ptr<SharedRamp> ramp_ = std::make_shared<SharedRamp>();
    std::unique_ptr<ConversionRun> run_;
    PointerState pointerState_ = PointerState::Default;
    std::optional<QCursor> customPointer_;
    QString applicationTitle_;
    QList<QWidget*> handAreas_;
    QList<QWidget*> defaultAreas_;
    bool centred_ = false;
    ReturnClicks returnClicks_;
};

}  // namespace glyphcaster
