// Tests of the design's layout: places, captions, fonts, colours, tab order, small screens.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "support/printers.h"
#include "support/scripteddialogs.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

// One expected control: its object name, the object name of the widget that must be its direct
// parent, and its geometry in that parent's coordinates.
struct Placement {
    const char* name;
    const char* container;
    QRect pixels;  // twips of the design divided by 15, rounded
};

// Both the placement test and the small-screen test compare every entry exactly, so a moved
// control must be moved here too. Nested entries are relative to their container: Text1 at (16,
// 20) lies inside Frame4, which itself sits at (32, 34) inside Frame5.
const Placement kPlacements[] = {
    {"ListView1", "Form1", {8, 8, 520, 169}},        {"PushButton1", "Form1", {8, 183, 256, 27}},
    {"PushButton3", "Form1", {272, 183, 256, 27}},   {"PushButton5", "Form1", {8, 217, 256, 27}},
    {"PushButton4", "Form1", {272, 217, 256, 27}},   {"Frame1", "Form1", {8, 248, 520, 91}},
    {"Frame2", "Form1", {8, 344, 520, 53}},          {"Frame5", "Form1", {8, 402, 520, 121}},
    {"PushButton2", "Form1", {8, 531, 520, 27}},     {"ProgressBar1", "Form1", {8, 565, 256, 27}},
    {"ProgressBar2", "Form1", {272, 565, 256, 27}},  {"PictureImage", "Form1", {544, 16, 144, 108}},
    {"RichTextBox1", "Form1", {544, 150, 297, 217}}, {"Option1", "Frame1", {16, 20, 319, 17}},
    {"Option2", "Frame1", {16, 43, 385, 17}},        {"Option3", "Frame1", {16, 67, 406, 17}},
    {"Combo1", "Frame2", {16, 20, 487, 23}},         {"Option4", "Frame5", {16, 20, 241, 17}},
    {"Frame4", "Frame5", {32, 34, 456, 54}},         {"Option5", "Frame5", {16, 94, 241, 17}},
    {"Text1", "Frame4", {16, 20, 378, 23}},          {"PushButton7", "Frame4", {400, 20, 40, 23}},
    {"Image1", "PictureImage", {0, 0, 25, 25}},
};

// The members are declared in this order so that dialogs_ and settings_ exist before form_ is
// built on them, and are destroyed only after it.
class Form1Layout : public ::testing::Test {
protected:
    // findChild searches the whole tree below the form by default, so nested controls such as
    // Text1 are found too; a name no child carries gives null.
    QWidget* Control(const char* name) const {
        return form_.findChild<QWidget*>(QLatin1String(name));
    }
    testing::ScriptedDialogs dialogs_;
    SettingsStore settings_;
    Form1 form_{dialogs_, settings_, Form1Options{}};
};

TEST_F(Form1Layout, EveryControlSitsInItsContainerAtItsPlaceAndSize) {
    for (const Placement& placement : kPlacements) {
        const QWidget* control = Control(placement.name);
        // ASSERT ends the test at the first missing control, because the next two checks
        // dereference it.
        ASSERT_NE(control, nullptr) << placement.name;
        // Only the direct parent is compared, because the expected geometry is relative to that
        // parent and not to any farther ancestor.
        EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(placement.container))
            << placement.name;
        EXPECT_EQ(control->geometry(), placement.pixels) << placement.name;
    }
}

TEST_F(Form1Layout, CaptionsAndTexts) {
    const std::pair<const char*, const char*> buttons[] = {
        {"PushButton1", "Add Image File(s)"}, {"PushButton3", "Add All File(s) In Folder"},
        {"PushButton5", "Clear List"},        {"PushButton4", "Load Sample/Example Files"},
        {"PushButton2", "Start Converting"},  {"PushButton7", "..."},
    };
    // text() returns the caption with any '&' mnemonic mark in it, so adding a mnemonic to a
    // button would fail this comparison.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(form_.findChild<QPushButton*>(name)->text(), QLatin1String(caption)) << name;
    const std::pair<const char*, const char*> options[] = {
        {"Option1", "Leave image dimensions alone and convert to ASCII"},
        {"Option2", "Reduce image dimensions in half and convert to ASCII"},
        {"Option3", "Reduce image dimensions to a quarter of original and convert"},
        {"Option4", "Save results to this folder:"},
        {"Option5", "Save results in folder of original file"},
    };
    for (const auto& [name, caption] : options)
        EXPECT_EQ(form_.findChild<QRadioButton*>(name)->text(), QLatin1String(caption)) << name;
    EXPECT_EQ(testing::Ui(form_).Frame1->title(), QStringLiteral("Image Size"));
    EXPECT_EQ(testing::Ui(form_).Frame2->title(), QStringLiteral("ASCII Characters Option"));
    EXPECT_EQ(testing::Ui(form_).Frame5->title(), QStringLiteral("Save Option"));
    // Frame4 is the group box nested in Frame5 around the folder box and its button; it has no
    // title of its own.
    EXPECT_EQ(testing::Ui(form_).Frame4->title(), QString());
    EXPECT_EQ(testing::Ui(form_).ProgressBar1->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(testing::Ui(form_).ProgressBar2->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(testing::Ui(form_).Text1->text(), QString());
    // The first button of the size group and the first of the save group start checked, so each
    // group has a choice before the user picks one.
    EXPECT_TRUE(testing::Ui(form_).Option1->isChecked());
    EXPECT_TRUE(testing::Ui(form_).Option4->isChecked());
    EXPECT_EQ(
        testing::Ui(form_).ListView1->toolTip(),
        QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                       "right and out of window to reveal full names."));
}

TEST_F(Form1Layout, FixedClientSizeWithoutMaximize) {
    // Equal minimum and maximum sizes fix the client area. The width is ListView1's right edge, 8
    // + 520 = 528, plus an 8-pixel margin; the height is the progress bars' bottom, 565 + 27 =
    // 592, plus 7.
    EXPECT_EQ(form_.minimumSize(), QSize(536, 599));
    EXPECT_EQ(form_.maximumSize(), QSize(536, 599));
    EXPECT_FALSE(form_.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form_.windowFlags() & Qt::WindowMinimizeButtonHint);
    // PictureImage and RichTextBox1 both start at x = 544, beyond the 536-pixel width, so they
    // exist but lie wholly outside the visible client area.
    for (QWidget* hidden : std::initializer_list<QWidget*>{testing::Ui(form_).PictureImage,
                                                           testing::Ui(form_).RichTextBox1})
        EXPECT_FALSE(form_.rect().intersects(hidden->geometry()))
            << hidden->objectName().toStdString();
}

TEST_F(Form1Layout, OpensCentredOnTheScreen) {
    form_.show();
    // availableGeometry leaves out panels and task bars, and frameGeometry includes the title bar.
    // The 2-pixel tolerance absorbs rounding when odd differences are halved.
    const QPoint screenCentre = form_.screen()->availableGeometry().center();
    EXPECT_LE((form_.frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

TEST_F(Form1Layout, FontsResolveToAMetricArial) {
    EXPECT_EQ(form_.font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(form_.font().bold());
    EXPECT_DOUBLE_EQ(form_.font().pointSizeF(), 9.0);
    EXPECT_EQ(QFontInfo(form_.font()).family(), QStringLiteral("Liberation Sans"));
    for (QPushButton* button : {testing::Ui(form_).PushButton1, testing::Ui(form_).PushButton2,
                                testing::Ui(form_).PushButton7}) {
        // The listed buttons use a larger bold face than the window's 9 pt.
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 11.25);
        EXPECT_TRUE(button->font().bold());
    }
    // QFont equality means these controls inherit the window's font unchanged rather than carrying
    // one of their own.
    EXPECT_EQ(testing::Ui(form_).Option1->font(), form_.font());
    EXPECT_EQ(testing::Ui(form_).Combo1->font(), form_.font());
}

TEST_F(Form1Layout, WindowFramesAndOptionButtonsAreWhite) {
    form_.show();
    // The grab is in the form's own coordinates. The frames are direct children of Form1, so their
    // geometry can index this image directly.
    const QImage window = form_.grab().toImage();
    const QColor white(255, 255, 255);
    // Frame1 ends at y = 248 + 91 = 339 and Frame2 starts at 344, so row 341 is bare window
    // between them.
    EXPECT_EQ(window.pixelColor(200, 341), white) << "window background between two frames";
    for (QGroupBox* frame :
         {testing::Ui(form_).Frame1, testing::Ui(form_).Frame2, testing::Ui(form_).Frame5}) {
        // Four pixels in from each frame's bottom-right corner lies inside the frame's border but
        // below and beside its controls.
        const QPoint inside = frame->geometry().bottomRight() - QPoint(4, 4);
        EXPECT_EQ(window.pixelColor(inside), white) << frame->objectName().toStdString();
    }
    for (QRadioButton* option :
         {testing::Ui(form_).Option1, testing::Ui(form_).Option2, testing::Ui(form_).Option3,
          testing::Ui(form_).Option4, testing::Ui(form_).Option5}) {
        // Each option button is grabbed alone, and a pixel two in from its right edge and one down
        // from the top is sampled.
        const QImage image = option->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 2, 1), white)
            << option->objectName().toStdString();
    }
    EXPECT_EQ(testing::Ui(form_).PushButton2->palette().color(QPalette::Button), white);
    // The list keeps the application's base colour, so it follows the desktop theme instead of
    // being forced white.
    EXPECT_EQ(testing::Ui(form_).ListView1->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
}

// The relative luminance contrast of two colours (WCAG 2), from 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    // Each channel is linearised from sRGB and then weighted, giving a luminance from 0 for black
    // to 1 for white.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            // Below 0.03928 the sRGB curve is linear; above it, the power curve undoes the gamma.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour is always the numerator, so the result is never below 1. For example, the
    // dark test's (238, 238, 238) has luminance about 0.855 and (45, 45, 45) about 0.026, giving
    // (0.905) / (0.076), roughly 11.9; white against black gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast between a control's text and what lies under it: the control is drawn
// with its text and without, and the pixels that differ are the text's.
double TextContrast(QWidget* control, const std::function<void(const QString&)>& setText,
                    const QString text) {
    // The text is set before the first grab so that both images are taken under the same
    // conditions, and it is restored afterwards so the control is left as found.
    setText(text);
    const QImage with = control->grab().toImage();
    setText(QString());
    const QImage without = control->grab().toImage();
    setText(text);
    // Starting at 1 means that a control whose text changes no pixel reports 1 and fails the 4.5
    // threshold rather than passing unseen. Taking the maximum lets the solid core of the glyphs
    // count over their antialiased edges.
    double strongest = 1.0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                strongest =
                    std::max(strongest, Contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    return strongest;
}

// Under a dark desktop theme every caption the layout puts on its own white still reads:
// at least 4.5 : 1.
TEST(Form1DarkTheme, EveryCaptionReadsAgainstItsBackground) {
    const QPalette before = QApplication::palette();
    QPalette dark;
    const QColor ground(45, 45, 45), light(238, 238, 238);
    // Backgrounds go dark and text goes light, so any control that keeps a white background of its
    // own while taking the theme's light text falls far below 4.5.
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, ground);
    for (const auto role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::HighlightedText})
        dark.setColor(role, light);
    dark.setColor(QPalette::Highlight, QColor(48, 140, 198));
    QApplication::setPalette(dark);
    {
        testing::ScriptedDialogs dialogs;
        SettingsStore settings;
        // The form is built after setPalette, so it starts under the dark palette.
        Form1 form(dialogs, settings, Form1Options{});
        form.show();
        // findChildren gathers every push button, including PushButton7's "...", not only those
        // listed in the layout test.
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            const double contrast = TextContrast(
                button, [button](const QString& t) { button->setText(t); }, button->text());
            EXPECT_GE(contrast, 4.5) << button->objectName().toStdString();
        }
        for (QRadioButton* option : form.findChildren<QRadioButton*>()) {
            const double contrast = TextContrast(
                option, [option](const QString& t) { option->setText(t); }, option->text());
            EXPECT_GE(contrast, 4.5) << option->objectName().toStdString();
        }
        for (QGroupBox* frame :
             {testing::Ui(form).Frame1, testing::Ui(form).Frame2, testing::Ui(form).Frame5}) {
            const double contrast = TextContrast(
                frame, [frame](const QString& t) { frame->setTitle(t); }, frame->title());
            EXPECT_GE(contrast, 4.5) << frame->objectName().toStdString();
        }
        for (CaptionBar* bar : {testing::Ui(form).ProgressBar1, testing::Ui(form).ProgressBar2}) {
            // The caption is measured over an empty, a half-filled and a full bar, so it must read
            // over both the groove and the filled chunk.
            for (const int value : {0, 50, 100}) {
                bar->setValue(value);
                const double contrast = TextContrast(
                    bar, [bar](const QString& t) { bar->setCaption(t); }, bar->caption());
                EXPECT_GE(contrast, 4.5) << bar->objectName().toStdString() << " at " << value;
            }
        }
    }
    QApplication::setPalette(before);
}

// Captions are drawn as given: a file name may hold "%" and even the bar's own placeholders.
TEST_F(Form1Layout, BarCaptionsAreShownAsGiven) {
    // "%p", "%v" and "%m" are placeholders in QProgressBar's format. Here text() must return the
    // caption exactly, with none of them replaced by the percentage, value or maximum.
    for (const char* caption : {"Processing: 50%off.png", "Processing: 100%p %v %m.png"}) {
        testing::Ui(form_).ProgressBar1->setCaption(QString::fromLatin1(caption));
        EXPECT_EQ(testing::Ui(form_).ProgressBar1->text(), QLatin1String(caption));
    }
}

// Return and Enter click the focused push button, as Space does.
TEST_F(Form1Layout, ReturnClicksTheFocusedButton) {
    // PushButton5 is the Clear List button.
    QPushButton* clear = form_.findChild<QPushButton*>(QStringLiteral("PushButton5"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // The list is refilled on each pass, so every key has two entries to clear. qWaitFor then
        // polls for up to 1000 ms in case the clearing happens through the event loop.
        form_.fileList().AppendMany({QStringLiteral("/a.png"), QStringLiteral("/b.png")});
        QTest::keyClick(clear, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form_.fileList().Count() == 0; }, 1000))
            << QKeySequence(key).toString().toStdString();
    }
}

// Tab moves the focus from control to control in the design's order, and round again. A group of
// option buttons is one stop (the arrow keys choose within it), as on every desktop. The same
// holds when a small screen shows the window inside a scrolling area, and with pictures listed,
// whichever row is current: Tab leaves the list, Shift+Tab goes back.
struct TabCase {
    // True makes the test fit the window to a 500 x 300 area, small enough that the window must
    // scroll.
    bool smallScreen;
    int rows;                   // pictures listed
    int current;                // the current row (1-based), 0 for none
    bool otherChoices = false;  // half size and beside the source chosen, not the first buttons
};

// Google Test finds PrintTo through the parameter's namespace, so a failing case is printed by its
// fields instead of as raw bytes.
void PrintTo(const TabCase& c, std::ostream* out) {
    *out << (c.smallScreen ? "small screen, " : "large screen, ") << c.rows << " rows, current "
         << c.current;
}

// The test joins the layout fixture's form with one TabCase parameter per instantiation.
class TabOrder : public Form1Layout, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabOrder, TabMovesAlongTheDesignsOrder) {
    const TabCase c = GetParam();
    form_.Form_Load();  // the list's column, whose cells a table view would tab between
    if (c.smallScreen) form_.FitToScreen(QRect(0, 0, 500, 300));
    const Form1Controls ui = testing::Ui(form_);
    QStringList pictures;
    for (int row = 1; row <= c.rows; ++row) pictures << QStringLiteral("/p/%1.png").arg(row);
    form_.fileList().AppendMany(pictures);
    form_.show();
    // The window must be active for key clicks to reach its focused widget, so the test waits for
    // that before sending keys.
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    if (c.otherChoices) {
        ui.Option2->setChecked(true);
        ui.Option5->setChecked(true);
    }
    ui.ListView1->setFocus();
    if (c.current > 0) ui.ListView1->SelectPosition(c.current);
    const auto focused = [&ui] { return testing::FocusedControl(ui); };
    const QStringList expected = testing::DesignTabOrder();
    QStringList visited = {focused()};
    // One Tab fewer than the expected stops is pressed, because the first stop is the list already
    // focused; visited and expected therefore have the same length.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focused();
        // A group is entered at its chosen button.
        if (auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget())) {
            EXPECT_TRUE(option->isChecked()) << option->objectName().toStdString();
        }
    }
    EXPECT_EQ(visited, expected);
    // Backtab from the last stop must land on PushButton7, so the design's order ends back on the
    // list after going round once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), QStringLiteral("PushButton7")) << "Shift+Tab leaves the list backwards";
    // Two steps back from PushButton7 must reach an option button of the save group.
    for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_NE(qobject_cast<QRadioButton*>(QApplication::focusWidget()), nullptr);
    EXPECT_TRUE(static_cast<QRadioButton*>(QApplication::focusWidget())->isChecked())
        << "Shift+Tab too enters a group at its chosen button";
    // Within the size group the arrows move the choice.
    ui.Option1->setFocus();
    // Down moves both the check and the focus from Option1 to Option2 within the same group.
    QTest::keyClick(ui.Option1, Qt::Key_Down);
    EXPECT_TRUE(ui.Option2->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ui.Option2);
}

// The name generator turns each case into a unique identifier made only of letters and digits; for
// example, TabCase{false, 3, 2, true} becomes "LargeRows3Current2OtherChoices".
INSTANTIATE_TEST_SUITE_P(Screens, TabOrder,
                         ::testing::Values(TabCase{false, 0, 0}, TabCase{true, 0, 0},
                                           TabCase{false, 3, 0}, TabCase{false, 3, 1},
                                           TabCase{false, 3, 2}, TabCase{true, 3, 3},
                                           TabCase{false, 3, 2, true}),
                         [](const auto& info) {
                             const TabCase& c = info.param;
                             return QStringLiteral("%1Rows%2Current%3%4")
                                 .arg(c.smallScreen ? "Small" : "Large")
                                 .arg(c.rows)
                                 .arg(c.current)
                                 .arg(c.otherChoices ? "OtherChoices" : "")
                                 .toStdString();
                         });

// On a small screen the window sits in a scrolling area: the wheel scrolls it over any control
// that has no use for the wheel itself (buttons, option buttons, frames).
TEST_F(Form1Layout, TheWheelScrollsTheWindowOverEveryControl) {
    // 640 x 488 is shorter than the 599-pixel client area, so FitToScreen puts the layout into a
    // scrolling area.
    form_.FitToScreen(QRect(0, 24, 640, 488));
    auto* scroller = form_.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    for (const char* name : {"Option1", "PushButton2", "Frame4", "ProgressBar1"}) {
        // The bar is reset on each pass, so a positive value afterwards can only come from this
        // control's wheel event.
        scroller->verticalScrollBar()->setValue(0);
        QWidget* control = Control(name);
        const QPointF centre = QRectF(control->rect()).center();
        // An angle delta of (0, -120) is one notch of the wheel toward the user, which scrolls
        // down. The pixel delta is left empty.
        QWheelEvent down(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event is sent straight to the control; the scroller moves only if the control leaves
        // the event for its parents.
        QApplication::sendEvent(control, &down);
        EXPECT_GT(scroller->verticalScrollBar()->value(), 0) << name;
    }
}

// 536 x 599 fits an 800 x 600 screen; at 200 % a 1280 x 1024 screen offers 640 x 512, minus a
// panel. There the layout keeps every place and size inside a scrolling area the window's new
// size, which leaves room for the title bar, and the focus stays in sight.
TEST_F(Form1Layout, OnAScreenTooSmallTheUnchangedLayoutScrolls) {
    // 536 x 599 fits within 800 x 600, so the size stays and no scrolling area is made.
    form_.FitToScreen(QRect(0, 0, 800, 600));
    EXPECT_EQ(form_.size(), QSize(536, 599));
    EXPECT_EQ(form_.findChild<QScrollArea*>(), nullptr) << "nothing changes where it fits";

    form_.FitToScreen(QRect(0, 24, 640, 488));
    auto* scroller = form_.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(form_.width(), 536 + form_.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Between 400 and 488: shorter than the available height, which leaves room for the title bar,
    // yet still tall enough to show most of the layout.
    EXPECT_LT(form_.height(), 488);
    EXPECT_GT(form_.height(), 400);
    // The scrolled widget keeps the design's size, and the loop below confirms that every
    // placement is unchanged inside it.
    EXPECT_EQ(scroller->widget()->size(), QSize(536, 599));

    for (const Placement& placement : kPlacements)
        EXPECT_EQ(Control(placement.name)->geometry(), placement.pixels) << placement.name;

    form_.show();
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "no scrolling across";
    EXPECT_EQ(Control("Option1")->font(), form_.font()) << "the window's font stays";
    EXPECT_EQ(Control("Frame1")->palette().color(QPalette::Window), QColor(Qt::white));
    const Form1Controls ui = testing::Ui(form_);
    ui.PushButton2->setFocus();
    QApplication::processEvents();
    // seen is the part of the content currently shown, taken from the scroll position. PushButton2
    // spans y 531 to 558, below a viewport shorter than 488, so the view must have scrolled for it
    // to be contained.
    const QRect seen(QPoint(0, scroller->verticalScrollBar()->value()),
                     scroller->viewport()->size());
    EXPECT_TRUE(seen.contains(ui.PushButton2->geometry())) << "Start Converting in sight";
    ui.ListView1->setFocus();
    // ListView1 sits at the top, so focusing it brings the view back to 0.
    EXPECT_EQ(scroller->verticalScrollBar()->value(), 0);
}

// A screen reader names the controls whose caption does not say it all, and reads each bar's
// value and caption.
TEST_F(Form1Layout, AssistiveToolsNameEveryControlAndReadTheBars) {
    const Form1Controls ui = testing::Ui(form_);
    form_.show();
    // The progress bars are named by their purpose followed by their current caption, and the
    // other entries are controls whose visible text alone is not enough.
    const std::pair<QWidget*, const char*> named[] = {
        {ui.ListView1, "Pictures to convert"},
        {ui.Text1, "Output folder"},
        {ui.PushButton7, "Choose the output folder"},
        {ui.ProgressBar1, "Progress of the run: Progress Bar"},
        {ui.ProgressBar2, "Progress of the current picture: Progress Bar"},
        {ui.PushButton2, "Start Converting"},
        {ui.Option2, "Reduce image dimensions in half and convert to ASCII"},
    };
    for (const auto& [control, name] : named) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(name));
    }
    for (QWidget* described :
         {static_cast<QWidget*>(ui.ListView1), static_cast<QWidget*>(ui.Combo1),
          static_cast<QWidget*>(ui.ProgressBar1), static_cast<QWidget*>(ui.ProgressBar2)}) {
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(described)
                         ->text(QAccessible::Description)
                         .isEmpty())
            << described->objectName().toStdString();
    }
    // After Show, the name's caption part follows the new file, and the value interface reports 40
    // out of a maximum of 100.
    ui.ProgressBar1->Show(40, QStringLiteral("photo.jpg"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(ui.ProgressBar1);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 40);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress of the run: photo.jpg"));
    // On this desktop the toolkit names an editable box by its text; the box's purpose is its
    // description.
    ui.Combo1->setEditText(QStringLiteral(" .:#"));
    QAccessibleInterface* ramp = QAccessible::queryAccessibleInterface(ui.Combo1);
    EXPECT_EQ(ramp->text(QAccessible::Value), QStringLiteral(" .:#"));
    EXPECT_TRUE(ramp->text(QAccessible::Description).contains(QStringLiteral("lightest")));
}

}  // namespace
}  // namespace glyphcaster
