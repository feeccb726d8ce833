// The window's design: every control made, placed in twips, coloured and named as designed.
#include "app/window/form1layout.h"

#include "app/access/accessibility.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/filelistview.h"
#include "convert/resizerunner.h"

namespace glyphcaster {

namespace {
// The client area's fixed size in pixels. The controls span 120 to 7920 twips across, which is 8
// to 528 pixels, leaving 8 pixels each side of 536; the lowest bars end at 8885 twips, which is
// 592 pixels, leaving 7 below.
constexpr int kClientWidth = 536;
constexpr int kClientHeight = 599;
const QColor kLayoutWhite(255, 255, 255);
// The layout's text colour wherever it fixes a background: black, as on the system the layout
// was drawn for, so the window reads the same under a dark desktop theme.
const QColor kLayoutText(0, 0, 0);
// The filled part of a bar behind its caption: light enough for the black caption to read.
const QColor kBarChunk(140, 196, 242);

const QString kListHint = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// Names a control and sets its geometry in one expression, converting twips to pixels relative to
// the control's parent. For example, 7800 twips gives (15600 + 15) / 30 = 520 pixels after integer
// division. Returns the control so it can be assigned straight into Form1Controls.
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

// Copies the widget's palette, changes the one role and sets it back, so every other role keeps
// its value.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A frame is a thin border with its caption set into the top edge.
QString FrameStyle(const QColor& background, const QColor& text) {
    // %1 and %2 become QColor::name() strings such as #ffffff. The margin leaves room for the
    // caption, and the caption's own background covers the border behind it. Because the sheet is
    // set on the window, its selectors reach every group box and option button below it.
    return QStringLiteral(
               "QGroupBox { border: 1px solid palette(mid); margin-top: 7px; background-color: %1;"
               " color: %2; }"
               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
               " left: 6px; padding: 0px 2px; background-color: %1; color: %2; }"
               "QRadioButton { background-color: %1; color: %2; }")
        .arg(background.name(), text.name());
}

// The six push buttons that share the larger font and the layout's button colours.
QList<QPushButton*> Buttons(const Form1Controls& c) {
    return {c.PushButton1, c.PushButton2, c.PushButton3,
            c.PushButton4, c.PushButton5, c.PushButton7};
}

// The list fills the top. Below it, two rows of two buttons each take half its width, 3840 twips,
// with a 120-twip gap between them at 3960 to 4080.
void CreateListAndButtons(QWidget* window, Form1Controls& c) {
    c.ListView1 = Place(new FileListView(window), "ListView1", 120, 120, 7800, 2535);
    c.ListView1->setToolTip(kListHint);
    c.PushButton1 = Place(new QPushButton(QStringLiteral("Add Image File(s)"), window),
                          "PushButton1", 120, 2750, 3840, 405);
    c.PushButton3 = Place(new QPushButton(QStringLiteral("Add All File(s) In Folder"), window),
                          "PushButton3", 4080, 2750, 3840, 405);
    c.PushButton5 = Place(new QPushButton(QStringLiteral("Clear List"), window), "PushButton5", 120,
                          3260, 3840, 405);
    c.PushButton4 = Place(new QPushButton(QStringLiteral("Load Sample/Example Files"), window),
                          "PushButton4", 4080, 3260, 3840, 405);
}

// Option buttons are positioned inside their frame. Qt makes option buttons with the same parent
// exclusive, so Option1–3 form one group and Option4–5 another; the first of each starts chosen.
void CreateFrames(QWidget* window, Form1Controls& c) {
    c.Frame1 =
        Place(new QGroupBox(QStringLiteral("Image Size"), window), "Frame1", 120, 3720, 7800, 1365);
    c.Option1 =
        Place(new QRadioButton(QStringLiteral("Leave image dimensions alone and convert to ASCII"),
                               c.Frame1),
              "Option1", 240, 300, 4785, 255);
    c.Option2 =
        Place(new QRadioButton(
                  QStringLiteral("Reduce image dimensions in half and convert to ASCII"), c.Frame1),
              "Option2", 240, 650, 5775, 255);
    c.Option3 =
        Place(new QRadioButton(
                  QStringLiteral("Reduce image dimensions to a quarter of original and convert"),
                  c.Frame1),
              "Option3", 240, 1000, 6090, 255);
    c.Option1->setChecked(true);

    c.Frame2 = Place(new QGroupBox(QStringLiteral("ASCII Characters Option"), window), "Frame2",
                     120, 5160, 7800, 800);
    c.Combo1 = Place(new QComboBox(c.Frame2), "Combo1", 240, 300, 7305, 345);
    // Typing in the box and pressing Return does not add the text to the list of items.
    c.Combo1->setEditable(true);
    c.Combo1->setInsertPolicy(QComboBox::NoInsert);
    // The box holds exactly what was typed: no completion from the four ramps.
    c.Combo1->setCompleter(nullptr);
    c.Combo1->setEditText(QStringLiteral("Combo1"));

    c.Frame5 = Place(new QGroupBox(QStringLiteral("Save Option"), window), "Frame5", 120, 6030,
                     7800, 1815);
    c.Option4 = Place(new QRadioButton(QStringLiteral("Save results to this folder:"), c.Frame5),
                      "Option4", 240, 300, 3615, 255);
    // A frame without a caption inside Frame5 that holds the folder field and its browse button;
    // their positions are relative to it.
    c.Frame4 = Place(new QGroupBox(c.Frame5), "Frame4", 480, 510, 6840, 810);
    c.Option5 =
        Place(new QRadioButton(QStringLiteral("Save results in folder of original file"), c.Frame5),
              "Option5", 240, 1410, 3615, 255);
    c.Option4->setChecked(true);
    c.Text1 = Place(new QLineEdit(c.Frame4), "Text1", 240, 300, 5670, 345);
    c.PushButton7 =
        Place(new QPushButton(QStringLiteral("..."), c.Frame4), "PushButton7", 6000, 300, 600, 345);
}

void CreateStartAndBars(QWidget* window, Form1Controls& c) {
    c.PushButton2 = Place(new QPushButton(QStringLiteral("Start Converting"), window),
                          "PushButton2", 120, 7960, 7800, 405);
    c.ProgressBar1 = Place(new CaptionBar(window), "ProgressBar1", 120, 8480, 3840, 405);
    c.ProgressBar2 = Place(new CaptionBar(window), "ProgressBar2", 4080, 8480, 3840, 405);
    for (CaptionBar* bar : {c.ProgressBar1, c.ProgressBar2}) {
        // The bars count from 0 to 100.
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setCaption(kIdleBarCaption);
        bar->setAlignment(Qt::AlignCenter);
        bar->setTextVisible(true);
    }
}

// Working elements beyond the right edge of the client area.
void CreateWorkingElements(QWidget* window, Form1Controls& c) {
    // Placed at 8160 twips, which is 544 pixels, past the 536-pixel fixed width, so it is never
    // visible in the window. The initial white image, 144 x 108, matches the label exactly: 2160
    // twips gives (4320 + 15) / 30 = 144 pixels.
    c.PictureImage = Place(new QLabel(window), "PictureImage", 8160, 240, 2160, 1620);
    QImage initial(144, 108, QImage::Format_RGB888);
    initial.fill(Qt::white);
    c.PictureImage->setPixmap(QPixmap::fromImage(initial));
    c.Image1 = Place(new QLabel(c.PictureImage), "Image1", 0, 0, 375, 375);
    c.RichTextBox1 = Place(new ColouredTextView(window), "RichTextBox1", 8160, 2250, 4455, 3255);
    // A very small, bold, fixed-width font for the coloured view: 2.25 points.
    QFont console(QStringLiteral("Lucida Console"));
    console.setPointSizeF(2.25);
    console.setBold(true);
    c.RichTextBox1->setFont(console);
}

void ApplyLayoutColours(QWidget* window, const Form1Controls& c) {
    // The window, frames and option buttons get a white background with black captions, through
    // one style sheet.
    SetFrameColours(window, kLayoutWhite, kLayoutText);
    for (QPushButton* button : Buttons(c)) {
        SetColour(button, QPalette::Button, kLayoutWhite);
        SetColour(button, QPalette::ButtonText, kLayoutText);
    }
    for (CaptionBar* bar : {c.ProgressBar1, c.ProgressBar2}) {
        // The bar itself is not filled: a filled bar hides its caption once it starts moving.
        SetColour(bar, QPalette::Window, kLayoutWhite);
        SetColour(bar, QPalette::Base, kLayoutWhite);
        // Black is set for every text role the bar may use for its caption, whether drawn over the
        // empty part or the filled part.
        for (const QPalette::ColorRole text :
             {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText})
            SetColour(bar, text, kLayoutText);
        // Highlight is the colour of the filled part.
        SetColour(bar, QPalette::Highlight, kBarChunk);
    }
}

// What a screen reader says for the controls whose caption does not say it all. A bar's value
// and caption (the picture's name) are read from the bar itself.
void DescribeForAssistiveTools(const Form1Controls& c) {
    c.ListView1->setAccessibleName(QStringLiteral("Pictures to convert"));
    c.ListView1->setAccessibleDescription(QStringLiteral(
        "One picture per line. Delete or a double-click removes the selected one; Space or Return "
        "previews it; the Menu key shows what else can be done with it."));
    c.Combo1->setAccessibleName(QStringLiteral("Characters, lightest first"));
    // The field that takes the focus is what a reader announces (the box itself is named by its
    // text on this desktop).
    if (c.Combo1->lineEdit())
        c.Combo1->lineEdit()->setAccessibleName(QStringLiteral("Characters, lightest first"));
    c.Combo1->setAccessibleDescription(QStringLiteral(
        "Each pixel becomes one of these characters, the first for the lightest pixels and the "
        "last for the darkest. Pick a ramp or type your own."));
    c.Text1->setAccessibleName(QStringLiteral("Output folder"));
    c.PushButton7->setAccessibleName(QStringLiteral("Choose the output folder"));
    c.ProgressBar1->setAccessibleTitle(QStringLiteral("Progress of the run"));
    c.ProgressBar1->setAccessibleDescription(
        QStringLiteral("How many of the listed pictures are done; names the current one."));
    c.ProgressBar2->setAccessibleTitle(QStringLiteral("Progress of the current picture"));
    c.ProgressBar2->setAccessibleDescription(
        QStringLiteral("How much of the current picture is drawn."));
}
}  // namespace

// Tab follows this list, not the controls' positions on screen. For example, Load Sample comes
// before Start Converting, and Save beside the picture comes before Save to folder.
void ApplyTabOrder(QWidget* window, const Form1Controls& c) {
    const QList<QWidget*> order = {c.ListView1,   c.Option1,     c.Option2,     c.Option3,
                                   c.Combo1,      c.PushButton4, c.PushButton2, c.PushButton1,
                                   c.PushButton3, c.PushButton5, c.Option5,     c.Option4,
                                   c.Text1,       c.PushButton7};
    // Each setTabOrder(a, b) makes b follow a, so 13 calls chain all 14 entries in order.
    for (qsizetype i = 1; i < order.size(); ++i) window->setTabOrder(order.at(i - 1), order.at(i));
}

// Every control is created with the window or a frame as its parent, so Qt deletes them with the
// window; the returned struct only points at them.
Form1Controls CreateForm1Controls(QWidget* window) {
    InstallAccessibility();  // before any control is named: a reader may ask at once
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("Form1"));
    // Children inherit this 9-point bold Arial unless they set their own font, as the buttons do
    // later.
    window->setFont(ArialBold(9));
    window->setFixedSize(kClientWidth, kClientHeight);
    Form1Controls c;
    CreateListAndButtons(window, c);
    CreateFrames(window, c);
    CreateStartAndBars(window, c);
    CreateWorkingElements(window, c);
    const QFont buttonFont = ArialBold(11.25);
    // Set after the window's font, so the buttons' 11.25 points override the inherited 9.
    for (QPushButton* button : Buttons(c)) button->setFont(buttonFont);
    ApplyLayoutColours(window, c);
    ApplyTabOrder(window, c);
    DescribeForAssistiveTools(c);
    return c;
}

// Also called from the skin step with the theme's button colours. setStyleSheet replaces the
// window's whole sheet, so each call replaces the previous colours rather than adding to them.
void SetFrameColours(QWidget* window, const QColor& background, const QColor& text,
                     const QString& extraStyle) {
    SetColour(window, QPalette::Window, background);
    // Without this, the palette's Window colour is not painted behind the window.
    window->setAutoFillBackground(true);
    window->setStyleSheet(FrameStyle(background, text) + extraStyle);
}

}  // namespace glyphcaster
