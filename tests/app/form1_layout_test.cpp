#include <gtest/gtest.h>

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
#include <QTreeView>

#include "app/colouredtextview.h"
#include "app/filelistview.h"
#include "app/form1.h"
#include "support/scripteddialogs.h"

namespace glyphcaster {
namespace {

struct Placement {
    const char* name;
    const char* container;
    QRect pixels;  // twips of the design divided by 15, rounded
};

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

class Form1Layout : public ::testing::Test {
protected:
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
        ASSERT_NE(control, nullptr) << placement.name;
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
    EXPECT_EQ(form_.Frame1->title(), QStringLiteral("Image Size"));
    EXPECT_EQ(form_.Frame2->title(), QStringLiteral("ASCII Characters Option"));
    EXPECT_EQ(form_.Frame5->title(), QStringLiteral("Save Option"));
    EXPECT_EQ(form_.Frame4->title(), QString());
    EXPECT_EQ(form_.ProgressBar1->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(form_.ProgressBar2->text(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(form_.Text1->text(), QString());
    EXPECT_TRUE(form_.Option1->isChecked());
    EXPECT_TRUE(form_.Option4->isChecked());
    EXPECT_EQ(
        form_.ListView1->toolTip(),
        QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                       "right and out of window to reveal full names."));
}

TEST_F(Form1Layout, FixedClientSizeWithoutMaximize) {
    EXPECT_EQ(form_.minimumSize(), QSize(536, 599));
    EXPECT_EQ(form_.maximumSize(), QSize(536, 599));
    EXPECT_FALSE(form_.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form_.windowFlags() & Qt::WindowMinimizeButtonHint);
    for (QWidget* hidden : std::initializer_list<QWidget*>{form_.PictureImage, form_.RichTextBox1})
        EXPECT_FALSE(form_.rect().intersects(hidden->geometry()))
            << hidden->objectName().toStdString();
}

TEST_F(Form1Layout, OpensCentredOnTheScreen) {
    form_.show();
    const QPoint screenCentre = form_.screen()->availableGeometry().center();
    EXPECT_LE((form_.frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

TEST_F(Form1Layout, FontsResolveToAMetricArial) {
    EXPECT_EQ(form_.font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(form_.font().bold());
    EXPECT_DOUBLE_EQ(form_.font().pointSizeF(), 9.0);
    EXPECT_EQ(QFontInfo(form_.font()).family(), QStringLiteral("Liberation Sans"));
    for (QPushButton* button : {form_.PushButton1, form_.PushButton2, form_.PushButton7}) {
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 11.25);
        EXPECT_TRUE(button->font().bold());
    }
    EXPECT_EQ(form_.Option1->font(), form_.font());
    EXPECT_EQ(form_.Combo1->font(), form_.font());
}

TEST_F(Form1Layout, WindowFramesAndOptionButtonsAreWhite) {
    form_.show();
    const QImage window = form_.grab().toImage();
    const QColor white(255, 255, 255);
    EXPECT_EQ(window.pixelColor(200, 341), white) << "window background between two frames";
    for (QGroupBox* frame : {form_.Frame1, form_.Frame2, form_.Frame5}) {
        const QPoint inside = frame->geometry().bottomRight() - QPoint(4, 4);
        EXPECT_EQ(window.pixelColor(inside), white) << frame->objectName().toStdString();
    }
    for (QRadioButton* option :
         {form_.Option1, form_.Option2, form_.Option3, form_.Option4, form_.Option5}) {
        const QImage image = option->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 2, 1), white)
            << option->objectName().toStdString();
    }
    EXPECT_EQ(form_.PushButton2->palette().color(QPalette::Button), white);
    EXPECT_EQ(form_.ListView1->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
}

TEST_F(Form1Layout, TabOrderFollowsTheDesign) {
    const QList<QWidget*> expected = {form_.ListView1,   form_.Option1,     form_.Option2,
                                      form_.Option3,     form_.Combo1,      form_.PushButton4,
                                      form_.PushButton2, form_.PushButton1, form_.PushButton3,
                                      form_.PushButton5, form_.Option5,     form_.Option4,
                                      form_.Text1,       form_.PushButton7};
    QList<QWidget*> chain;
    QWidget* widget = form_.ListView1;
    do {
        if (expected.contains(widget)) chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != form_.ListView1 && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

}  // namespace
}  // namespace glyphcaster
