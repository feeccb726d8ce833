#include "app/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/captionbar.h"
#include "app/colouredtextview.h"
#include "app/filelistview.h"
#include "common/reportingsteps.h"
#include "convert/pictureloader.h"
#include "filelist/addfiles.h"

namespace glyphcaster {

namespace {
constexpr int kClientWidth = 536;
constexpr int kClientHeight = 599;
const QColor kLayoutWhite(255, 255, 255);

// The layout's text colour wherever it fixes a background: black, as on the system the layout
// was drawn for, so the window reads the same under a dark desktop theme.
const QColor kLayoutText(0, 0, 0);
// The filled part of a bar behind its caption: light enough for the black caption to read.
const QColor kBarChunk(140, 196, 242);

// A frame is a thin border with its caption set into the top edge. Frames and option buttons are
// filled with the given colour and written in the matching text colour.
QString FrameStyle(const QColor& background, const QColor& text) {
    return QStringLiteral(
               "QGroupBox { border: 1px solid palette(mid); margin-top: 7px; background-color: %1;"
               " color: %2; }"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
               " left: 6px; padding: 0px 2px; background-color: %1; color: %2; }"
               "QRadioButton { background-color: %1; color: %2; }")
        .arg(background.name(), text.name());
}

const QString kListHint = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                         TwipsToPixels(height));
    return control;
}

QFont ArialBold(qreal points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}
}  // namespace

Form1::Form1(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      settings_(settings),
      options_(options) {
    if (!options_.openUrl)
        options_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    filler_ = std::make_unique<ListFiller>(fileList_, dialogs_);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(ArialBold(9));
    setFixedSize(kClientWidth, kClientHeight);
    CreateControls();
    ApplyColours();
    SetTabOrder();
    const QString helper = options_.resizeHelper.isEmpty()
                               ? options_.programFolder + QStringLiteral("/glyphcaster-resize")
                               : options_.resizeHelper;
    ConversionHost& host = *this;
    run_ = std::make_unique<ConversionRun>(
        host, dialogs_, ramp_, ConversionSettings{helper, TemporaryRoot(), options_.resizeTimings});
    ConnectCommands();
    ConnectOptionHandlers();
    WatchPointerMoves();
}

Form1::~Form1() = default;

void Form1::ConnectCommands() {
    ramp_->Set(Combo1->currentText());
    connect(Combo1, &QComboBox::editTextChanged, this,
            [this](const QString& text) { ramp_->Set(text); });
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(ListView1, &FileListView::filesDropped, this,
            [this](const QList<QUrl>& urls) { ListView1_OLEDragDrop(dialogs_, *filler_, urls); });
}

void Form1::PushButton1_Click() {
    glyphcaster::PushButton1_Click(dialogs_, fileList_, PictureFileExtensions());
}

void Form1::PushButton2_Click() {
    run_->Start();
}

void Form1::PushButton3_Click() {
    glyphcaster::PushButton3_Click(dialogs_, settings_, *filler_, lastFolder_,
                                   [this](bool busy) { SetBusyPointer(busy); });
}

void Form1::PushButton4_Click() {
    glyphcaster::PushButton4_Click(dialogs_, settings_, fileList_, options_.programFolder,
                                   options_.openUrl);
}

void Form1::PushButton5_Click() {
    if (pointerState_ == PointerState::Busy) return;
    ReportingSteps(dialogs_, ReportLocation::ClearList).Run(100, [this] { fileList_.Clear(); });
}

void Form1::SetPointerState(PointerState state) {
    pointerState_ = state;
    switch (state) {
        case PointerState::Default:
            unsetCursor();
            break;
        case PointerState::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case PointerState::Busy:
            setCursor(Qt::WaitCursor);
            break;
        case PointerState::Custom:
            setCursor(customPointer_.value_or(QCursor(Qt::PointingHandCursor)));
            break;
    }
}

int Form1::ItemCount() const {
    return fileList_.Count();
}

std::optional<QString> Form1::ItemText(int position) const {
    if (position < 1 || position > fileList_.Count()) return std::nullopt;
    return fileList_.TextAt(position);
}

Reduction Form1::ChosenReduction() const {
    if (Option2->isChecked()) return Reduction::Half;
    if (Option3->isChecked()) return Reduction::Quarter;
    return Reduction::None;
}

OutputChoice Form1::ChosenOutput() const {
    if (Option4->isChecked()) return OutputChoice::Folder;
    if (Option5->isChecked()) return OutputChoice::BesideSource;
    return OutputChoice::Neither;
}

QString Form1::OutputFolderText() const {
    return Text1->text();
}

void Form1::SetBusyPointer(bool busy) {
    SetPointerState(busy ? PointerState::Busy : PointerState::Default);
}

void Form1::SetImageProgress(double value) {
    ProgressBar2->setValue(qRound(value));
}

void Form1::SetBatchCaption(const QString& caption) {
    ProgressBar1->setCaption(caption);
}

void Form1::SetBatchValue(double value) {
    ProgressBar1->setValue(qRound(value));
}

void Form1::ClearColouredView() {
    RichTextBox1->Clear();
}

void Form1::ShowColouredText(const ColouredText& rendered) {
    RichTextBox1->Show(rendered);
}

// Closing the window ends the program at once, also in the middle of a run.
void Form1::closeEvent(QCloseEvent* event) {
    run_->Abort();
    filler_->Abort();
    event->accept();
}

void Form1::CreateControls() {
    ListView1 = Place(new FileListView(this), "ListView1", 120, 120, 7800, 2535);
    ListView1->setToolTip(kListHint);
    ListView1->setFileList(&fileList_);
    ListView1->setBusyTest([this] { return pointerState_ == PointerState::Busy; });
    const QPixmap carryImage(options_.programFolder + QStringLiteral("/drag.ico"));
    if (!carryImage.isNull()) ListView1->setCarryCursor(QCursor(carryImage));

    PushButton1 = Place(new QPushButton(QStringLiteral("Add Image File(s)"), this), "PushButton1",
                        120, 2750, 3840, 405);
    PushButton3 = Place(new QPushButton(QStringLiteral("Add All File(s) In Folder"), this),
                        "PushButton3", 4080, 2750, 3840, 405);
    PushButton5 = Place(new QPushButton(QStringLiteral("Clear List"), this), "PushButton5", 120,
                        3260, 3840, 405);
    PushButton4 = Place(new QPushButton(QStringLiteral("Load Sample/Example Files"), this),
                        "PushButton4", 4080, 3260, 3840, 405);

    Frame1 =
        Place(new QGroupBox(QStringLiteral("Image Size"), this), "Frame1", 120, 3720, 7800, 1365);
    Option1 =
        Place(new QRadioButton(QStringLiteral("Leave image dimensions alone and convert to ASCII"),
                               Frame1),
              "Option1", 240, 300, 4785, 255);
    Option2 =
        Place(new QRadioButton(
                  QStringLiteral("Reduce image dimensions in half and convert to ASCII"), Frame1),
              "Option2", 240, 650, 5775, 255);
    Option3 = Place(
        new QRadioButton(
            QStringLiteral("Reduce image dimensions to a quarter of original and convert"), Frame1),
        "Option3", 240, 1000, 6090, 255);
    Option1->setChecked(true);

    Frame2 = Place(new QGroupBox(QStringLiteral("ASCII Characters Option"), this), "Frame2", 120,
                   5160, 7800, 800);
    Combo1 = Place(new QComboBox(Frame2), "Combo1", 240, 300, 7305, 345);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // The box holds exactly what was typed: no completion from the four ramps.
    Combo1->setCompleter(nullptr);
    Combo1->setEditText(QStringLiteral("Combo1"));

    Frame5 =
        Place(new QGroupBox(QStringLiteral("Save Option"), this), "Frame5", 120, 6030, 7800, 1815);
    Option4 = Place(new QRadioButton(QStringLiteral("Save results to this folder:"), Frame5),
                    "Option4", 240, 300, 3615, 255);
    Frame4 = Place(new QGroupBox(Frame5), "Frame4", 480, 510, 6840, 810);
    Option5 =
        Place(new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame5),
              "Option5", 240, 1410, 3615, 255);
    Option4->setChecked(true);
    Text1 = Place(new QLineEdit(Frame4), "Text1", 240, 300, 5670, 345);
    PushButton7 =
        Place(new QPushButton(QStringLiteral("..."), Frame4), "PushButton7", 6000, 300, 600, 345);

    PushButton2 = Place(new QPushButton(QStringLiteral("Start Converting"), this), "PushButton2",
                        120, 7960, 7800, 405);
    ProgressBar1 = Place(new CaptionBar(this), "ProgressBar1", 120, 8480, 3840, 405);
    ProgressBar2 = Place(new CaptionBar(this), "ProgressBar2", 4080, 8480, 3840, 405);
    for (CaptionBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setCaption(QStringLiteral("Progress Bar"));
        bar->setAlignment(Qt::AlignCenter);
        bar->setTextVisible(true);
    }

    // Working elements beyond the right edge of the client area.
    PictureImage = Place(new QLabel(this), "PictureImage", 8160, 240, 2160, 1620);
    QImage initial(144, 108, QImage::Format_RGB888);
    initial.fill(Qt::white);
    PictureImage->setPixmap(QPixmap::fromImage(initial));
    Image1 = Place(new QLabel(PictureImage), "Image1", 0, 0, 375, 375);
    RichTextBox1 = Place(new ColouredTextView(this), "RichTextBox1", 8160, 2250, 4455, 3255);
    QFont console(QStringLiteral("Lucida Console"));
    console.setPointSizeF(2.25);
    console.setBold(true);
    RichTextBox1->setFont(console);

    const QFont buttonFont = ArialBold(11.25);
    for (QPushButton* button :
         {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton7}) {
        button->setFont(buttonFont);
        button->installEventFilter(&returnClicks_);
    }
}

void Form1::SetFrameBackground(const QColor& colour, const QColor& text,
                               const QString& extraStyle) {
    SetColour(this, QPalette::Window, colour);
    setAutoFillBackground(true);
    setStyleSheet(FrameStyle(colour, text) + extraStyle);
}

void Form1::ApplyColours() {
    SetFrameBackground(kLayoutWhite, kLayoutText);
    for (QPushButton* button :
         {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton7}) {
        SetColour(button, QPalette::Button, kLayoutWhite);
        SetColour(button, QPalette::ButtonText, kLayoutText);
    }
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        // The bar itself is not filled: a filled bar hides its caption once it starts moving.
        SetColour(bar, QPalette::Window, kLayoutWhite);
        SetColour(bar, QPalette::Base, kLayoutWhite);
        for (const QPalette::ColorRole text :
             {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText})
            SetColour(bar, text, kLayoutText);
        SetColour(bar, QPalette::Highlight, kBarChunk);
    }
}

// The design's tab order; frames, progress bars and the hidden working elements take no focus.
void Form1::SetTabOrder() {
    const QList<QWidget*> order = {ListView1,   Option1,     Option2,     Option3,     Combo1,
                                   PushButton4, PushButton2, PushButton1, PushButton3, PushButton5,
                                   Option5,     Option4,     Text1,       PushButton7};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order.at(i - 1), order.at(i));
}

void Form1::CentreOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Form1::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        CentreOnScreen();
    }
    QWidget::showEvent(event);
}

}  // namespace glyphcaster
