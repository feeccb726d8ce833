// Tests of the menu bar around the client area: the area unchanged, the menus' commands and
// options.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

#include "app/window/adjustpicture.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "app/window/mainwindow.h"
#include "app/window/programstyle.h"
#include "support/scripteddialogs.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // The menu's item with this text (mnemonic marks and shown keys left out).
    QAction* Item(const QString& menu, const QString& text) {
        for (QAction* top : window_.menuBar()->actions()) {
            if (top->text().remove(u'&') != menu) continue;
            for (QAction* item : top->menu()->actions())
                if (item->text().remove(u'&').section(u'\t', 0, 0) == text) return item;
        }
        return nullptr;
    }

    QTemporaryDir config_;
    testing::ScriptedDialogs dialogs_;
    SettingsStore settings_{config_.filePath(QStringLiteral("Corvane.ini"))};
    MainWindow window_{dialogs_, settings_, Form1Options{}};
};

// The client area under the menu bar is the window's design as it is alone: every control in the
// same container at the same place and size and with the same font, the window only taller by
// the menu bar.
TEST_F(MainWindowTest, TheMenuBarLeavesTheClientAreaAsItIs) {
    Form1 alone(dialogs_, settings_, Form1Options{});
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    Form1& form = window_.form();
    const int menuHeight = window_.menuBar()->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(form.geometry(), QRect(0, menuHeight, 536, 599));
    EXPECT_EQ(window_.size(), QSize(536, 599 + menuHeight));
    EXPECT_EQ(window_.windowTitle(), form.windowTitle());
    int compared = 0;
    for (const QWidget* control : alone.findChildren<QWidget*>()) {
        // The design's controls; the toolkit's own parts (a list's viewport) are its business.
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") ||
            control->isWindow())
            continue;
        const auto* embedded = form.findChild<QWidget*>(control->objectName());
        ASSERT_NE(embedded, nullptr) << control->objectName().toStdString();
        EXPECT_EQ(embedded->geometry(), control->geometry()) << control->objectName().toStdString();
        EXPECT_EQ(embedded->parentWidget()->objectName(), control->parentWidget()->objectName())
            << control->objectName().toStdString();
        // The design's fonts reach every control, as alone (Arial 9 pt bold, the buttons 11.25).
        const_cast<QWidget*>(control)->ensurePolished();
        const QFontInfo own(control->font()), shown(embedded->font());
        EXPECT_EQ(std::tuple(shown.family().toStdString(), shown.bold(), shown.pointSizeF()),
                  std::tuple(own.family().toStdString(), own.bold(), own.pointSizeF()))
            << control->objectName().toStdString();
        ++compared;
    }
    EXPECT_GE(compared, 23) << "every placed control was compared";
}

// Tab goes round the client area in the design's order; the menu bar takes no stop of its own.
TEST_F(MainWindowTest, TabStillMovesAlongTheDesignsOrder) {
    window_.form().Form_Load();
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    const Form1Controls ui = testing::Ui(window_.form());
    ui.ListView1->setFocus();
    const auto focused = [&ui] { return testing::FocusedControl(ui); };
    const QStringList expected = testing::DesignTabOrder();
    QStringList visited = {focused()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, expected);
}

// The menus name the buttons' commands and run them; Quit is Ctrl+Q; every menu and item has a
// mnemonic.
TEST_F(MainWindowTest, TheMenusCallTheButtonsCommands) {
    const QStringList titles = {"File", "Convert", "Options", "Help"};
    QStringList shown;
    for (QAction* top : window_.menuBar()->actions()) {
        shown << top->text().remove(u'&');
        EXPECT_TRUE(top->text().contains(u'&')) << top->text().toStdString();
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) continue;
            EXPECT_TRUE(item->text().contains(u'&')) << item->text().toStdString();
        }
    }
    EXPECT_EQ(shown, titles);
    for (const char* text :
         {"Add Image Files…", "Add All Files in Folder…", "Load Sample/Example Files", "Clear List",
          "Open Output Folder", "Quit"})
        EXPECT_NE(Item("File", text), nullptr) << text;
    EXPECT_EQ(Item("File", "Quit")->shortcut(), QKeySequence(QKeySequence::Quit));
    // Items are named by their command alone, as a reader announces them; Stop's key is its own
    // shortcut (Esc, wherever the focus is in the window).
    for (QAction* top : window_.menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            EXPECT_FALSE(item->text().contains(u'\t')) << item->text().toStdString();
    QAction* stop = Item("Convert", "Stop");
    EXPECT_EQ(stop->shortcut(), QKeySequence(Qt::Key_Escape));
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    testing::Ui(window_.form()).ListView1->setFocus();
    stop->setEnabled(true);
    QSignalSpy stopped(stop, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(stopped.size(), 1);
    // Shift+F10 on the list opens the entry's menu there, in the main window too.
    window_.form().fileList().SetColumnTitle(QStringLiteral("Image File(s)"));  // as start-up does
    window_.form().fileList().AppendMany({"/p/a.png"});
    testing::Ui(window_.form()).ListView1->SelectPosition(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* entryMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(entryMenu, nullptr) << "Shift+F10 opened no menu in the main window";
    entryMenu->close();
    // The design's window keeps its size: the window manager is told not to offer maximize.
    EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    window_.form().fileList().AppendMany({"/p/a.png", "/p/b.png"});
    Item("File", "Clear List")->trigger();
    EXPECT_EQ(window_.form().fileList().Count(), 0) << "the Clear List button's command";
    Item("File", "Add Image Files…")->trigger();
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u) << "the Add Image File(s) button's command";
}

// Text Width… asks for a width starting from the stored one and stores the answer; a cancelled
// dialog changes nothing. The format and the failures' choice are stored as they are picked.
TEST_F(MainWindowTest, OptionsAreStoredUnderTheirOwnKeys) {
    EXPECT_EQ(settings_.GetSetting(SettingKey::TextWidth), QStringLiteral("0"));
    using Kind = TextWidth::Kind;
    dialogs_.widthAnswers.enqueue(TextWidth{Kind::Columns, 40});
    dialogs_.widthAnswers.enqueue(std::nullopt);
    dialogs_.widthAnswers.enqueue(TextWidth{Kind::PerPixel, 0});
    dialogs_.widthAnswers.enqueue(TextWidth{});
    QAction* width = Item("Options", "Text Width… (default)");
    ASSERT_NE(width, nullptr);
    const struct {
        const char* stored;
        const char* item;
    } steps[] = {{"40", "Text Width… (40 characters)"},
                 {"40", "Text Width… (40 characters)"},
                 {"pixels", "Text Width… (one character per pixel)"},
                 {"0", "Text Width… (default)"}};
    for (const auto& step : steps) {
        width->trigger();
        EXPECT_EQ(settings_.GetSetting(SettingKey::TextWidth), QLatin1String(step.stored));
        EXPECT_EQ(width->text().remove(u'&'), QString::fromUtf8(step.item));
    }
    EXPECT_EQ(dialogs_.widthPrompts,
              (std::vector<TextWidth>{TextWidth{}, TextWidth{Kind::Columns, 40},
                                      TextWidth{Kind::Columns, 40}, TextWidth{Kind::PerPixel, 0}}));

    QMenu* formats = nullptr;
    for (QAction* item : window_.menuBar()->actions().at(2)->menu()->actions())
        if (item->menu() && item->text().remove(u'&') == QLatin1String("Result Format"))
            formats = item->menu();
    ASSERT_NE(formats, nullptr);
    const struct {
        const char* item;
        const char* stored;
    } cases[] = {
        {"HTML Page (.html)", "html"}, {"ANSI Colour Text (.ans)", "ansi"}, {"Text (.txt)", "txt"}};
    for (const auto& c : cases) {
        for (QAction* item : formats->actions())
            if (item->text().remove(u'&') == QLatin1String(c.item)) item->trigger();
        EXPECT_EQ(settings_.GetSetting(SettingKey::ResultFormat), QLatin1String(c.stored))
            << c.item;
    }
    // Symbols and Dithering: each item stores its word.
    const struct {
        const char* menu;
        const char* item;
        SettingKey key;
        const char* stored;
    } drawing[] = {
        {"Symbols", "Braille (2 x 4 dots per character)", SettingKey::Symbols, "braille"},
        {"Symbols", "Shapes (characters by their shape)", SettingKey::Symbols, "shapes"},
        {"Symbols", "Shapes From the Ramp's Characters", SettingKey::ShapeSet, "ramp"},
        {"Symbols", "Shapes From the Ramp's Characters", SettingKey::ShapeSet, "ascii"},
        {"Symbols", "Blocks (2 x 2 per character)", SettingKey::Symbols, "blocks"},
        {"Symbols", "Ramp (one tone per character)", SettingKey::Symbols, "ramp"},
        {"Dithering", "Error Diffusion", SettingKey::Dithering, "diffusion"},
        {"Dithering", "None", SettingKey::Dithering, "none"},
        {"Dithering", "Automatic (as the symbols suit)", SettingKey::Dithering, "auto"},
    };
    for (const auto& step : drawing) {
        QMenu* menu = nullptr;
        for (QAction* item : window_.menuBar()->actions().at(2)->menu()->actions())
            if (item->menu() && item->text().remove(u'&') == QLatin1String(step.menu))
                menu = item->menu();
        ASSERT_NE(menu, nullptr) << step.menu;
        for (QAction* item : menu->actions())
            if (item->text().remove(u'&') == QLatin1String(step.item)) item->trigger();
        EXPECT_EQ(settings_.GetSetting(step.key), QLatin1String(step.stored)) << step.item;
    }
    Item("Options", "Collect Failures")->trigger();
    EXPECT_EQ(settings_.GetSetting(SettingKey::CollectFailures), QStringLiteral("True"));
    Item("Options", "Keep Folders")->trigger();
    EXPECT_EQ(settings_.GetSetting(SettingKey::KeepFolders), QStringLiteral("True"));
}

// At one character per pixel, symbols drawn in parts take one part per pixel across, and Text
// Width says how many pixels each character then covers.
TEST_F(MainWindowTest, TextWidthSaysThePixelsPerCharacterOfSymbolsDrawnInParts) {
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("pixels"));
    QMenu* options = window_.menuBar()->actions().at(2)->menu();
    const struct {
        const char* symbols;
        const char* item;
    } rows[] = {{"shapes", "Text Width… (4 pixels per character)"},
                {"blocks", "Text Width… (2 pixels per character)"},
                {"braille", "Text Width… (2 pixels per character)"},
                {"ramp", "Text Width… (one character per pixel)"}};
    for (const auto& row : rows) {
        settings_.SaveSetting(SettingKey::Symbols, QLatin1String(row.symbols));
        options->popup(window_.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
        options->close();
        EXPECT_NE(Item("Options", row.item), nullptr) << row.symbols;
    }
}

// Dithering changes nothing for shapes, blocks and braille in pages and ANSI text (two colours
// per cell, the best split of each cell): the menu says so then, and takes no choice.
TEST_F(MainWindowTest, DitheringSaysWhenItChangesNothing) {
    QMenu* options = window_.menuBar()->actions().at(2)->menu();
    const struct {
        const char* symbols;
        const char* format;
        bool applies;
        const char* name = "";
    } rows[] = {{"blocks", "html", false, "Blocks"},
                {"blocks", "ansi", false, "Blocks"},
                {"blocks", "txt", true},
                {"braille", "html", false, "Braille"},
                {"shapes", "ansi", false, "Shapes"},
                {"shapes", "txt", true},
                {"ramp", "ansi", true}};
    for (const auto& row : rows) {
        settings_.SaveSetting(SettingKey::Symbols, QLatin1String(row.symbols));
        settings_.SaveSetting(SettingKey::ResultFormat, QLatin1String(row.format));
        options->popup(window_.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
        options->close();
        QAction* dithering = nullptr;
        for (QAction* item : options->actions())
            if (item->menu() && item->text().remove(u'&').startsWith(QLatin1String("Dithering")))
                dithering = item;
        ASSERT_NE(dithering, nullptr);
        const QString says =
            row.applies ? QStringLiteral("Dithering")
                        : QStringLiteral("Dithering (none for %1 in HTML and ANSI)").arg(row.name);
        EXPECT_EQ(dithering->text().remove(u'&'), says) << row.symbols << " " << row.format;
        EXPECT_EQ(dithering->isEnabled(), row.applies) << row.symbols << " " << row.format;
    }
}

// Options > Adjust Picture opens its window beside the main one (not modal), showing the
// adjustments as stored; asked again, the same window comes back.
TEST_F(MainWindowTest, AdjustPictureOpensItsWindowOnTheStoredAdjustments) {
    settings_.SaveSetting(SettingKey::Contrast, QStringLiteral("-35"));
    settings_.SaveSetting(SettingKey::Levels, QStringLiteral("auto"));
    QAction* adjust = Item("Options", "Adjust Picture… (none)");
    ASSERT_NE(adjust, nullptr);
    adjust->trigger();
    auto* dialog = window_.findChild<AdjustPictureDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->adjustments().contrast, -35);
    EXPECT_TRUE(dialog->adjustments().autoLevels);
    settings_.SaveSetting(SettingKey::Contrast, QStringLiteral("5"));
    dialog->close();
    adjust->trigger();
    EXPECT_EQ(window_.findChildren<AdjustPictureDialog*>().size(), 1);
    EXPECT_EQ(dialog->adjustments().contrast, 5) << "as stored when it opens again";
    EXPECT_EQ(settings_.StoredValue(SettingKey::Brightness), std::nullopt) << "nothing written";
}

// Adjustments left on change every result: the Options menu names them in Adjust Picture's
// caption, as Text Width names its own, and Reset Adjustments, one step away, puts every one back
// to its default and writes the defaults over what no adjustment can have been (a word, a number
// out of range), which the item offers to reset too.
TEST_F(MainWindowTest, AdjustmentsLeftOnAreNamedInTheMenuAndResetInOneStep) {
    QMenu* options = window_.menuBar()->actions().at(2)->menu();
    auto openAndClose = [&] {
        options->popup(window_.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
        options->close();
    };
    auto adjustItem = [&] {
        for (QAction* item : options->actions())
            if (item->text().remove(u'&').startsWith(QStringLiteral("Adjust Picture…")))
                return item->text().remove(u'&');
        return QString();
    };
    QAction* reset = Item("Options", "Reset Adjustments");
    ASSERT_NE(reset, nullptr);
    openAndClose();
    EXPECT_EQ(adjustItem(), QStringLiteral("Adjust Picture… (none)"));
    EXPECT_FALSE(reset->isEnabled()) << "nothing to reset";
    const struct {
        const char* brightness;
        const char* contrast;
        const char* gamma;
        const char* levels;
        const char* caption;
    } rows[] = {
        {"30", "0", "1", "0:255", "Adjust Picture… (brightness 30)"},
        {"0", "-10", "1.234", "auto", "Adjust Picture… (contrast -10, gamma 1.234, auto levels)"},
        {"0", "0", "1", "10:240", "Adjust Picture… (levels 10:240)"},
        // Bad values read as the defaults: nothing adjusted, but the file still to be mended.
        {"bright", "0", "9", "300:2", "Adjust Picture… (none)"},
    };
    for (const auto& row : rows) {
        settings_.SaveSetting(SettingKey::Brightness, QLatin1String(row.brightness));
        settings_.SaveSetting(SettingKey::Contrast, QLatin1String(row.contrast));
        settings_.SaveSetting(SettingKey::Gamma, QLatin1String(row.gamma));
        settings_.SaveSetting(SettingKey::Levels, QLatin1String(row.levels));
        openAndClose();
        EXPECT_EQ(adjustItem(), QString::fromUtf8(row.caption));
        EXPECT_TRUE(reset->isEnabled()) << row.caption;
    }
    reset->trigger();
    EXPECT_EQ(settings_.StoredValue(SettingKey::Brightness), QStringLiteral("0"));
    EXPECT_EQ(settings_.StoredValue(SettingKey::Contrast), QStringLiteral("0"));
    EXPECT_EQ(settings_.StoredValue(SettingKey::Gamma), QStringLiteral("1"));
    EXPECT_EQ(settings_.StoredValue(SettingKey::Levels), QStringLiteral("0:255"));
    openAndClose();
    EXPECT_EQ(adjustItem(), QStringLiteral("Adjust Picture… (none)"));
    EXPECT_FALSE(reset->isEnabled());
}

// The Options menu shows the stored choices as they are each time it opens: another window or an
// edited settings file may have changed them since it was last open.
TEST_F(MainWindowTest, TheOptionsMenuShowsTheStoredChoicesEachTimeItOpens) {
    QMenu* options = window_.menuBar()->actions().at(2)->menu();
    ASSERT_EQ(options->title().remove(u'&'), QStringLiteral("Options"));
    auto openAndClose = [&] {
        options->popup(window_.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
        options->close();
    };
    // A menu by its name, whatever it adds in brackets (Dithering says when it changes nothing).
    auto checkedIn = [&](const char* menu) {
        for (QAction* item : options->actions())
            if (item->menu() &&
                item->text().remove(u'&').section(QLatin1String(" ("), 0, 0) == QLatin1String(menu))
                for (QAction* choice : item->menu()->actions())
                    if (choice->isChecked()) return choice->text().remove(u'&');
        return QString();
    };
    openAndClose();
    EXPECT_EQ(checkedIn("Result Format"), QStringLiteral("Text (.txt)"));
    EXPECT_EQ(checkedIn("Symbols"), QStringLiteral("Ramp (one tone per character)"));
    EXPECT_EQ(checkedIn("Dithering"), QStringLiteral("Automatic (as the symbols suit)"));
    {
        SettingsStore elsewhere(settings_.filePath());
        elsewhere.SaveSetting(SettingKey::TextWidth, QStringLiteral("25"));
        elsewhere.SaveSetting(SettingKey::ResultFormat, QStringLiteral("ansi"));
        elsewhere.SaveSetting(SettingKey::CollectFailures, QStringLiteral("True"));
        elsewhere.SaveSetting(SettingKey::KeepFolders, QStringLiteral("True"));
        elsewhere.SaveSetting(SettingKey::Symbols, QStringLiteral("braille"));
        elsewhere.SaveSetting(SettingKey::Dithering, QStringLiteral("ordered"));
        elsewhere.SaveSetting(SettingKey::ShapeSet, QStringLiteral("ramp"));
        elsewhere.Flush();
    }
    openAndClose();
    EXPECT_NE(Item("Options", "Text Width… (25 characters)"), nullptr);
    EXPECT_EQ(checkedIn("Result Format"), QStringLiteral("ANSI Colour Text (.ans)"));
    EXPECT_EQ(checkedIn("Symbols"), QStringLiteral("Braille (2 x 4 dots per character)"));
    EXPECT_EQ(checkedIn("Dithering"), QStringLiteral("Ordered Pattern"));
    EXPECT_TRUE(Item("Options", "Collect Failures")->isChecked());
    EXPECT_TRUE(Item("Options", "Keep Folders")->isChecked());
    QMenu* symbols = nullptr;
    for (QAction* item : options->actions())
        if (item->menu() && item->text().remove(u'&') == QLatin1String("Symbols"))
            symbols = item->menu();
    ASSERT_NE(symbols, nullptr);
    bool fromRamp = false;
    for (QAction* item : symbols->actions())
        if (item->text().remove(u'&') == QLatin1String("Shapes From the Ramp's Characters"))
            fromRamp = item->isChecked();
    EXPECT_TRUE(fromRamp);
}

// The program's style keeps the style the user asked for (here "Windows", as -style windows or
// QT_STYLE_OVERRIDE would): only the menu bar's overflow arrow is its own, a 16-pixel drawing.
TEST(ProgramStyle, KeepsTheChosenStyleAndDrawsTheOverflowArrow) {
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    UseProgramStyle();
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("windows"));
    const QImage arrow = QApplication::style()
                             ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                             .pixmap(16, 16)
                             .toImage();
    ASSERT_EQ(arrow.size(), QSize(16, 16));
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) drawn += qAlpha(arrow.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 0);
    QApplication::setStyle(before);
}

}  // namespace
}  // namespace glyphcaster
