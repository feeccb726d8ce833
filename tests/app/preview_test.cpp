// Tests of the preview: opening it, following the choices, views, colours, saving and remembering.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/preview/glyphview.h"
#include "app/preview/previewwindow.h"
#include "app/window/adjustpicture.h"
#include "app/window/entryactions.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "convert/conversionjob.h"
#include "convert/previewrenderer.h"
#include "convert/storedchoices.h"
#include "support/pictures.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

using testing::MakePicture;
using testing::ReadFileBytes;

const QString kRamp = QStringLiteral(" .:+H#W@");
const QRgb kBlue = qRgb(0, 0, 255);

// A picture with some detail at every size: a gradient across, stripes down.
QImage Gradient(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, (y % 7) * 36, 255 - x * 255 / width));
    return picture;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TEMP", QFile::encodeName(temp_.path()));
        Form1Options options(GLYPHCASTER_PROGRAM_DIR);
        options.openUrl = [this](const QUrl& url) { opened_ << url; };
        options.showInFolder = [this](const QString& path) { shownInFolder_ << path; };
        form_ = std::make_unique<Form1>(dialogs_, settings_, options);
        ui_ = testing::Ui(*form_);
        form_->fileList().SetColumnTitle(QStringLiteral("Image File(s)"));  // as start-up does
        ui_.Combo1->setEditText(kRamp);
        ui_.Text1->setText(out_.path());
        ui_.Option4->click();
        form_->show();
    }

    QString Source(const QString& name, const QImage& picture) {
        const QString path = sources_.filePath(name);
        testing::SavePng(picture, path);
        return path;
    }
    void Add(const QStringList& paths) {
        form_->fileList().AppendMany(paths);
        QApplication::processEvents();
    }
    PreviewWindow* Preview() { return form_->entryActions().preview(); }
    GlyphView& Shown() { return Preview()->glyphView(); }
    // Waits until the preview shows what it was last asked for.
    void Settle() {
        ASSERT_NE(Preview(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Preview()->settled(); }, 20'000));
        QApplication::processEvents();
    }
    void OpenPreviewOn(int position) {
        ui_.ListView1->setFocus();
        ui_.ListView1->SelectPosition(position);
        QTest::keyClick(ui_.ListView1, Qt::Key_Space);
        Settle();
    }
    void Convert() {
        QSignalSpy finished(&form_->conversionJob(), &ConversionJob::finished);
        ui_.PushButton2->click();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30'000));
        }
    }
    void TypeRamp(const QString& ramp) {
        ui_.Combo1->lineEdit()->selectAll();
        QTest::keyClicks(ui_.Combo1->lineEdit(), ramp);
    }
    QPoint CentreOf(int position) const {
        return ui_.ListView1->visualRect(ui_.ListView1->model()->index(position - 1, 0)).center();
    }
    // What the desktop does on a right-click: press, the menu event, release.
    QMenu* RightClick(int position) {
        QWidget* viewport = ui_.ListView1->viewport();
        const QPoint point = CentreOf(position);
        QTest::mousePress(viewport, Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The Menu key: the desktop sends the focused list a menu event of the keyboard.
    QMenu* MenuKey() {
        const QPoint point(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, point,
                                ui_.ListView1->mapToGlobal(point));
        QApplication::sendEvent(ui_.ListView1, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QStringList Captions(QMenu* menu) {
        QStringList captions;
        for (QAction* action : menu->actions()) captions << action->text();
        return captions;
    }
    static QAction* ActionOf(QMenu* menu, const QString& caption) {
        for (QAction* action : menu->actions())
            if (action->text() == caption) return action;
        return nullptr;
    }

    QTemporaryDir temp_, sources_, out_, config_;
    testing::SpinningDialogs dialogs_{30};
    SettingsStore settings_{config_.filePath(QStringLiteral("Corvane.ini"))};
    std::unique_ptr<Form1> form_;
    Form1Controls ui_;
    QList<QUrl> opened_;
    QStringList shownInFolder_;
};

TEST_F(PreviewTest, SpaceReturnAndTheMenuOpenItWhileDeleteAndDoubleClickStillRemove) {
    const QString a = Source("a.png", testing::SmallPicture());
    const QString b = Source("b.png", testing::SmallPicture());
    const QString c = Source("c.png", testing::SmallPicture());
    Add({a, b, c});

    OpenPreviewOn(1);
    EXPECT_TRUE(Preview()->isVisible());
    EXPECT_EQ(Preview()->source(), a);
    Preview()->close();
    ui_.ListView1->SelectPosition(2);
    QTest::keyClick(ui_.ListView1, Qt::Key_Return);
    EXPECT_TRUE(Preview()->isVisible());
    EXPECT_EQ(Preview()->source(), b);
    Preview()->close();

    QMenu* menu = RightClick(3);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), QStringList({"Preview"})) << "no result exists yet";
    ActionOf(menu, QStringLiteral("Preview"))->trigger();
    menu->close();
    EXPECT_EQ(Preview()->source(), c);
    Preview()->close();
    // The press that opened the menu carries nothing afterwards.
    QTest::mouseMove(ui_.ListView1->viewport(), CentreOf(1));
    EXPECT_EQ(form_->fileList().texts(), QStringList({a, b, c}));

    ui_.ListView1->SelectPosition(1);
    menu = MenuKey();
    ASSERT_NE(menu, nullptr);
    ActionOf(menu, QStringLiteral("Preview"))->trigger();
    menu->close();
    EXPECT_EQ(Preview()->source(), a);
    Preview()->close();
    // Shift+F10, the menu key's other half, on the entry that shows the focus.
    ui_.ListView1->setFocus();
    ui_.ListView1->SelectPosition(2);
    QTest::keyClick(ui_.ListView1, Qt::Key_F10, Qt::ShiftModifier);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Shift+F10 opened no menu";
    ActionOf(menu, QStringLiteral("Preview"))->trigger();
    menu->close();
    EXPECT_EQ(Preview()->source(), b);
    ui_.ListView1->SelectPosition(1);

    QTest::keyClick(ui_.ListView1, Qt::Key_Delete);
    EXPECT_EQ(form_->fileList().texts(), QStringList({b, c}));
    QTest::mouseClick(ui_.ListView1->viewport(), Qt::LeftButton, {}, CentreOf(2));
    QTest::mouseDClick(ui_.ListView1->viewport(), Qt::LeftButton, {}, CentreOf(2));
    EXPECT_EQ(form_->fileList().texts(), QStringList({b}));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(PreviewTest, TheMenuOpensAndShowsTheResultOnceItExists) {
    const QString a = Source("a.png", testing::SmallPicture());
    Add({a});
    Convert();
    const QString result = out_.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile::exists(result));

    QMenu* menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), QStringList({"Preview", "Open Result", "Show Result in Folder"}));
    ActionOf(menu, QStringLiteral("Open Result"))->trigger();
    ActionOf(menu, QStringLiteral("Show Result in Folder"))->trigger();
    menu->close();
    EXPECT_EQ(opened_, QList<QUrl>({QUrl::fromLocalFile(result)}));
    EXPECT_EQ(shownInFolder_, QStringList({result}));

    ui_.Option5->click();  // results beside the source now: none there yet
    menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), QStringList({"Preview"}));
    menu->close();
}

// The result looked for is the one the current choices make, format and all: after an HTML run
// the page, not a text file of the same name left from before; none while the format's result
// does not exist.
TEST_F(PreviewTest, TheMenuLooksForTheResultInTheChosenFormat) {
    Add({Source("a.png", testing::SmallPicture())});
    Convert();  // a.txt
    settings_.SaveSetting(SettingKey::ResultFormat, QStringLiteral("html"));
    QMenu* menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), QStringList({"Preview"})) << "no page yet";
    menu->close();
    Convert();  // a.html
    opened_.clear();
    menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    ActionOf(menu, QStringLiteral("Open Result"))->trigger();
    menu->close();
    EXPECT_EQ(opened_, QList<QUrl>({QUrl::fromLocalFile(out_.filePath("a.html"))}));
}

// Two entries whose results share a name: each entry's menu opens the file its run wrote.
TEST_F(PreviewTest, TheMenuOpensTheResultTheRunWroteForThatEntry) {
    QDir(sources_.path()).mkpath(QStringLiteral("a"));
    QDir(sources_.path()).mkpath(QStringLiteral("b"));
    Add({Source("a/photo.png", testing::SmallPicture()),
         Source("b/photo.png", testing::SmallPicture())});
    Convert();
    for (const auto& [position, name] :
         {std::pair{1, "photo.txt"}, std::pair{2, "photo (2).txt"}}) {
        opened_.clear();
        QMenu* menu = RightClick(position);
        ASSERT_NE(menu, nullptr);
        ActionOf(menu, QStringLiteral("Open Result"))->trigger();
        menu->close();
        EXPECT_EQ(opened_, QList<QUrl>({QUrl::fromLocalFile(out_.filePath(QLatin1String(name)))}))
            << name;
    }
}

// "Open Result" and "Show Result in Folder" go through the desktop's opener; when it fails or is
// missing, the user is told, with the path, instead of nothing happening.
TEST(DesktopOpening, WhenNothingOpensAPathTheUserIsTold) {
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    for (const bool opener : {true, false}) {
        QFile::remove(bin.filePath("xdg-open"));
        if (opener) testing::WriteScript(bin.filePath("xdg-open"), "exit 4");
        qputenv("PATH", QFile::encodeName(bin.path()) + (opener ? ":" + path : QByteArray()));
        testing::ScriptedDialogs dialogs;
        OpenOnTheDesktop(QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")), dialogs);
        const bool told = QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 10'000);
        qputenv("PATH", path);
        ASSERT_TRUE(told) << (opener ? "a failing opener" : "no opener");
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("Nothing on this desktop could open \"/tmp/some folder\"."));
    }
}

// The preview's text is the result the run writes with the same choices, and follows the ramp box
// as it is typed in, the size choice, the Options menu's Text Width, and the current entry.
TEST_F(PreviewTest, FollowsTheRampTheSizeAndTheCurrentEntry) {
    settings_.SaveSetting(SettingKey::PreviewView, QStringLiteral("Actual"));
    const QString small = Source("small.png", testing::SmallPicture());
    const QString gradient = Source("gradient.png", Gradient(61, 45));
    Add({small, gradient});
    OpenPreviewOn(1);
    EXPECT_EQ(Shown().document().text, testing::kSmallPictureText);

    TypeRamp(QStringLiteral(" #"));
    Settle();
    // Black and grey 128 lie on the dark side of " #", white on the light side.
    EXPECT_EQ(Shown().document().text, QByteArray("# \r\n #\r\n\r\n"));

    QTest::keyClick(ui_.ListView1, Qt::Key_Down);
    Settle();
    EXPECT_EQ(Preview()->source(), gradient);
    TypeRamp(kRamp);
    for (QRadioButton* size : {ui_.Option2, ui_.Option3, ui_.Option1}) {
        size->click();
        Settle();
        Convert();
        EXPECT_EQ(Shown().document().text, ReadFileBytes(out_.filePath("gradient.txt")))
            << size->text().toStdString();
    }
    // 20 characters wide (the menu stores it and tells the preview).
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("20"));
    form_->entryActions().FollowChoices();
    Settle();
    Convert();
    EXPECT_EQ(Shown().columns(), 20);
    EXPECT_EQ(Shown().document().text, ReadFileBytes(out_.filePath("gradient.txt")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Preview()->settled(); }));
    EXPECT_EQ(dialogs_.messageTexts(), QStringList({"Done.", "Done.", "Done.", "Done."}));
}

// The Symbols choice below the art is the run's: picking one there stores it, the art follows at
// once and the run writes what the preview shows; a choice stored elsewhere shows there too.
TEST_F(PreviewTest, TheSymbolsChoiceIsTheRunsAndTheArtFollowsIt) {
    settings_.SaveSetting(SettingKey::PreviewView, QStringLiteral("Actual"));
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("20"));
    Add({Source("gradient.png", Gradient(61, 45))});
    OpenPreviewOn(1);
    auto* symbols = Preview()->findChild<QComboBox*>(QStringLiteral("PreviewSymbols"));
    ASSERT_NE(symbols, nullptr);
    EXPECT_EQ(symbols->currentText(), QStringLiteral("Ramp (one tone per character)"));
    const QByteArray ramp = Shown().document().text;

    symbols->setFocus();
    // Down the list to braille, wherever the table puts it.
    for (int presses = 0;
         symbols->currentData().toInt() != int(Symbols::Braille) && presses < symbols->count();
         ++presses)
        QTest::keyClick(symbols, Qt::Key_Down);
    Settle();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Symbols), QStringLiteral("braille"));
    const QString art = QString::fromUtf8(Shown().document().text);
    EXPECT_NE(Shown().document().text, ramp);
    EXPECT_TRUE(std::all_of(art.begin(), art.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || (c.unicode() >= 0x2800 && c.unicode() <= 0x28FF);
    })) << art.toStdString();
    Convert();
    EXPECT_EQ(Preview()->textArt(), ReadFileBytes(out_.filePath("gradient.txt")));

    settings_.SaveSetting(SettingKey::Symbols, QStringLiteral("blocks"));
    form_->entryActions().FollowChoices();
    Settle();
    EXPECT_EQ(symbols->currentText(), QStringLiteral("Blocks (2 x 2 per character)"));
    Convert();
    EXPECT_EQ(Preview()->textArt(), ReadFileBytes(out_.filePath("gradient.txt")));
}

// Options > Adjust Picture: each slider moved from the keyboard stores its value at once, its
// number box follows, the preview follows (Actual: the result a run then writes; Fit too), and
// Reset takes every adjustment back, the art with it. Every control has its reader's name; the
// black point never reaches the white point; Auto Levels takes the points' place.
TEST_F(PreviewTest, TheArtFollowsTheAdjustmentsAsTheyAreMade) {
    settings_.SaveSetting(SettingKey::PreviewView, QStringLiteral("Actual"));
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("20"));
    Add({Source("gradient.png", Gradient(61, 45))});
    OpenPreviewOn(1);
    const QByteArray plain = Shown().document().text;
    AdjustPictureDialog dialog(settings_);
    QObject::connect(&dialog, &AdjustPictureDialog::adjusted, form_.get(),
                     [this] { form_->entryActions().FollowChoices(); });
    dialog.show();
    auto named = [&dialog](auto* kind, const QString& name) {
        using Control = std::remove_pointer_t<decltype(kind)>;
        for (Control* control : dialog.findChildren<Control*>())
            if (control->accessibleName() == name) return control;
        return static_cast<Control*>(nullptr);
    };
    for (const char* name : {"Brightness", "Contrast", "Gamma", "Black point", "White point"}) {
        EXPECT_NE(named(static_cast<QSlider*>(nullptr), name), nullptr) << name;
        EXPECT_NE(named(static_cast<QAbstractSpinBox*>(nullptr), name), nullptr) << name;
    }
    QSlider* brightness = named(static_cast<QSlider*>(nullptr), QStringLiteral("Brightness"));
    ASSERT_NE(brightness, nullptr);
    brightness->setFocus();
    QTest::keyClick(brightness, Qt::Key_PageUp);  // a page: 10
    Settle();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Brightness), QStringLiteral("10"));
    EXPECT_EQ(named(static_cast<QSpinBox*>(nullptr), QStringLiteral("Brightness"))->value(), 10);
    EXPECT_NE(Shown().document().text, plain);
    Convert();
    EXPECT_EQ(Shown().document().text, ReadFileBytes(out_.filePath("gradient.txt")));

    Preview()->SetView(PreviewWindow::View::Fit);
    Settle();
    const QByteArray fit = Shown().document().text;
    QSlider* gamma = named(static_cast<QSlider*>(nullptr), QStringLiteral("Gamma"));
    gamma->setFocus();
    QTest::keyClick(gamma, Qt::Key_End);
    Settle();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Gamma), QStringLiteral("5"));
    EXPECT_NE(Shown().document().text, fit);

    // The black point stays below the white point, however it is asked; Auto Levels takes
    // their place.
    auto* black = named(static_cast<QSpinBox*>(nullptr), QStringLiteral("Black point"));
    auto* white = named(static_cast<QSpinBox*>(nullptr), QStringLiteral("White point"));
    white->setValue(100);
    black->setValue(150);
    EXPECT_EQ(black->value(), 99);
    named(static_cast<QSlider*>(nullptr), QStringLiteral("Black point"))->setValue(200);
    EXPECT_EQ(black->value(), 99);
    EXPECT_EQ(named(static_cast<QSlider*>(nullptr), QStringLiteral("Black point"))->value(), 99);
    EXPECT_EQ(settings_.GetSetting(SettingKey::Levels), QStringLiteral("99:100"));
    auto* automatic = dialog.findChild<QCheckBox*>();
    automatic->click();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Levels), QStringLiteral("auto"));
    EXPECT_FALSE(black->isEnabled());
    EXPECT_FALSE(white->isEnabled());

    Preview()->SetView(PreviewWindow::View::Actual);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Reset")) button->click();
    Settle();
    EXPECT_TRUE(StoredAdjustments(settings_).IsDefault());
    EXPECT_TRUE(black->isEnabled());
    EXPECT_EQ(Shown().document().text, plain);
}

// Each view shows the art a run writes for its colours, whatever the result format: Monochrome
// the text result's, Coloured the two-colour cells of an ANSI (or HTML) result, each character on
// its background. What is saved or copied as text is the text result's art in every view.
TEST_F(PreviewTest, EachViewShowsTheArtARunWritesForItsColours) {
    settings_.SaveSetting(SettingKey::PreviewView, QStringLiteral("Actual"));
    settings_.SaveSetting(SettingKey::TextWidth, QStringLiteral("20"));
    settings_.SaveSetting(SettingKey::Symbols, QStringLiteral("blocks"));
    QImage picture(61, 45, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    Add({Source("colours.png", picture)});
    auto resultOf = [this](const char* format, const char* name) {
        settings_.SaveSetting(SettingKey::ResultFormat, QLatin1String(format));
        Convert();
        return ReadFileBytes(out_.filePath(QLatin1String(name)));
    };
    const QByteArray text = resultOf("txt", "colours.txt");
    // The ANSI result's characters, its colour escapes left out, its rows as the text's.
    QString ansi = QString::fromUtf8(resultOf("ansi", "colours.ans"));
    ansi.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")))
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    ASSERT_NE(ansi.toUtf8() + "\r\n", text) << "two colours draw other characters here";
    for (const char* format : {"txt", "ansi"}) {
        settings_.SaveSetting(SettingKey::ResultFormat, QLatin1String(format));
        OpenPreviewOn(1);
        Preview()->SetColoured(false);
        Settle();
        EXPECT_EQ(Shown().document().text, text) << format;
        EXPECT_FALSE(Shown().document().hasBackgrounds()) << format;
        Preview()->SetColoured(true);
        Settle();
        EXPECT_EQ(Shown().document().text, ansi.toUtf8() + "\r\n") << format;
        EXPECT_TRUE(Shown().document().hasBackgrounds()) << format;
        EXPECT_EQ(Preview()->textArt(), text) << format;
    }
}

// Wherever it was remembered (a larger screen, another layout of screens), the preview opens
// inside the screen's free area, title bar included.
TEST_F(PreviewTest, ThePreviewOpensInsideTheScreen) {
    const QRect free = form_->screen()->availableGeometry();
    settings_.SaveSetting(SettingKey::PreviewGeometry, QStringLiteral("%1,%2,%3,%4")
                                                           .arg(free.left() + 50)
                                                           .arg(free.bottom() - 100)
                                                           .arg(free.width() + 300)
                                                           .arg(free.height() / 2));
    Add({Source("small.png", testing::SmallPicture())});
    OpenPreviewOn(1);
    const QRect frame = Preview()->frameGeometry();
    EXPECT_TRUE(free.contains(frame.adjusted(0, 0, 0, frame == Preview()->geometry() ? 32 : 0)))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// Fit shows the whole picture, width and height, with the picture's proportions kept with the
// cells'; the status gives what is shown and the size of the result a run writes. Zoom is the
// Actual view's: Fit ignores it, and Ctrl+0 takes it back.
TEST_F(PreviewTest, FitShowsTheWholePictureAndIgnoresZoom) {
    Add({Source("wide.png", Gradient(400, 300))});
    OpenPreviewOn(1);
    ASSERT_EQ(Preview()->view(), PreviewWindow::View::Fit);
    auto room = [this] { return Shown().maximumViewportSize(); };  // no scroll bar is needed
    for (const QSize window : {QSize(500, 400), QSize(900, 300), QSize(300, 900)}) {
        Preview()->resize(window);
        Settle();
        const QSize expected = FitWholeColumnsAndRows({400, 300}, room(), Shown().cellSize());
        EXPECT_EQ(QSize(Shown().columns(), Shown().rows()), expected) << window.width();
        EXPECT_LE(Shown().columns() * Shown().cellSize().width(), room().width());
        EXPECT_LE(Shown().rows() * Shown().cellSize().height(), room().height());
        EXPECT_EQ(Preview()->findChild<QLabel*>("PreviewStatus")->text(),
                  QStringLiteral("wide.png — fit %1 × %2 of 399 × 299")
                      .arg(expected.width())
                      .arg(expected.height()));
    }
    const QSize fitted(Shown().columns(), Shown().rows());
    QTest::keyClick(Preview(), Qt::Key_Plus, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QSize(Shown().columns(), Shown().rows()), fitted) << "Fit ignores zoom";

    const qreal ordinary = Shown().pointSize();
    Preview()->SetView(PreviewWindow::View::Actual);
    Settle();
    QTest::keyClick(Preview(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(Shown().pointSize(), ordinary);
    Preview()->SetView(PreviewWindow::View::Fit);
    Settle();
    EXPECT_EQ(Shown().pointSize(), ordinary);
    EXPECT_EQ(QSize(Shown().columns(), Shown().rows()), fitted) << "Actual's zoom stays there";
    Preview()->SetView(PreviewWindow::View::Actual);
    QTest::keyClick(Preview(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Shown().pointSize(), ordinary);

    Preview()->SetView(PreviewWindow::View::Fit);
    ui_.Option3->click();  // a quarter: 100 x 75 keeps the shape
    Settle();
    EXPECT_EQ(QSize(Shown().columns(), Shown().rows()),
              FitWholeColumnsAndRows({100, 75}, room(), Shown().cellSize()));
}

// The result itself with a ramp of wide characters (each two columns on a terminal): the view
// gives each cell two characters' width, so the art keeps the shape a terminal shows, and a cell
// filled with spaces is one cell. " 一" as seen on a 3 x 2 picture of white then black: "  一".
TEST(GlyphView, ARampsWideCharactersTakeTwoColumnsAsOnATerminal) {
    GlyphView view;
    const int narrow = view.cellSize().width();
    const QImage picture = testing::MakePicture(3, 2, {{2, 1, qRgb(0, 0, 0)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QString::fromUtf8(" \u4E00"); };
    hooks.layout = RampLayout::AsSeen;
    view.SetDocument({RenderText(picture, hooks).value(), picture, QImage(), RampLayout::AsSeen});
    EXPECT_EQ(view.columns(), 2);
    EXPECT_EQ(view.cellSize().width(), 2 * narrow);
    EXPECT_EQ(view.ArtSize().width(), 4 * narrow);
    view.SetDocument({RenderText(picture, hooks).value(), picture, QImage()});
    EXPECT_EQ(view.cellSize().width(), narrow) << "a code point a cell, as before";
}

TEST_F(PreviewTest, ADamagedPictureShowsItsReasonInsideThePreview) {
    const QString damaged = sources_.filePath(QStringLiteral("damaged.png"));
    testing::WriteFileBytes(damaged, QByteArray("\x89PNG\r\n\x1a\n but nothing more"));
    Add({damaged});
    OpenPreviewOn(1);
    EXPECT_FALSE(Shown().message().isEmpty());
    EXPECT_EQ(Shown().rows(), 0);
    TypeRamp(QStringLiteral(" .:#"));
    Settle();
    EXPECT_FALSE(Shown().message().isEmpty());
    EXPECT_TRUE(dialogs_.messages.empty()) << "no box for the picture, at any keystroke";
}

// A 3 x 2 picture renders as one row of two characters: blue (sum 255, darker than the middle of
// " #") and white.
class PreviewExportTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        settings_.SaveSetting(SettingKey::PreviewView, QStringLiteral("Actual"));
        ui_.Combo1->setEditText(QStringLiteral(" #"));
        Add({Source("tiny.png", MakePicture(3, 2, {{1, 1, kBlue}}))});
        OpenPreviewOn(1);
        ASSERT_EQ(Shown().document().text, QByteArray("# \r\n\r\n"));
    }
    // Saves through the tool, which writes on a thread of its own: the window says so and goes
    // on meanwhile; the file is there once the window has settled.
    QString SaveWith(void (PreviewWindow::*save)(), const QString& name) {
        const QString path = out_.filePath(name);
        dialogs_.saveAnswers.enqueue(path);
        (Preview()->*save)();
        EXPECT_FALSE(Preview()->settled());
        EXPECT_EQ(Preview()->findChild<QLabel*>("PreviewStatus")->text(),
                  QStringLiteral("Saving \"%1\"…").arg(name));
        EXPECT_TRUE(QTest::qWaitFor([this] { return Preview()->settled(); }, 20'000));
        return path;
    }
};

TEST_F(PreviewExportTest, TextAndHtmlAreWrittenWhereTheUserChose) {
    EXPECT_EQ(ReadFileBytes(SaveWith(&PreviewWindow::SaveAsText, "art.txt")),
              QByteArray("# \r\n\r\n"));
    EXPECT_EQ(ReadFileBytes(SaveWith(&PreviewWindow::SaveAsHtml, "art.html")),
              QByteArray("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                         "<title>tiny.png</title>\n<style>\n"
                         "body{background:#fff;margin:0}\n"
                         "pre{font-family:monospace;line-height:2ch;margin:0}\n"
                         "i{font-style:normal}\n"
                         "</style>\n</head>\n<body>\n"
                         "<pre role=\"img\" aria-label=\"Text art of tiny.png\">\n"
                         "<i style=color:#0000ff>#</i><i style=color:#ffffff> </i>\n"
                         "</pre>\n</body>\n</html>\n"));
    ASSERT_EQ(dialogs_.savePrompts.size(), 2u);
    // Never the name of the run's own result: the art saved is the one shown, two columns wide.
    EXPECT_EQ(dialogs_.savePrompts[0].suggestedPath, sources_.filePath("tiny (2 columns).txt"));
    EXPECT_EQ(dialogs_.savePrompts[1].suggestedPath, sources_.filePath("tiny (2 columns).html"));

    Preview()->SaveAsHtml();  // cancelled: nothing written, nothing said
    EXPECT_EQ(testing::EntriesOf(out_.path()), QStringList({"art.html", "art.txt"}));
    EXPECT_TRUE(dialogs_.messages.empty());

    Preview()->CopyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("# \n\n"));
}

// The PNG is the art drawn cell by cell: two cells wide, one high; the first holds a blue (or,
// monochrome, black) character, the second a blank.
TEST_F(PreviewExportTest, PngIsTheArtAtTheCurrentSizeColouredOrNot) {
    for (const bool coloured : {true, false}) {
        Preview()->SetColoured(coloured);
        const QImage png(SaveWith(&PreviewWindow::SaveAsPng, coloured ? "c.png" : "m.png"));
        const QSize cell = Shown().cellSize();
        ASSERT_EQ(png.size(), QSize(2 * cell.width(), cell.height()));
        bool inked = false;
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                const QColor pixel = png.pixelColor(x, y);
                if (x >= cell.width()) {
                    EXPECT_EQ(pixel, QColor(Qt::white)) << x << "," << y;
                } else if (pixel != QColor(Qt::white)) {
                    inked = true;
                    EXPECT_EQ(pixel.red(), pixel.green());
                    if (coloured) {
                        EXPECT_GT(pixel.blue(), pixel.red());
                    } else {
                        EXPECT_EQ(pixel.blue(), pixel.red());
                    }
                }
            }
        }
        EXPECT_TRUE(inked) << "the character was drawn";
    }
    Preview()->glyphView().SetPointSize(Shown().pointSize() * 2);
    const QImage larger(SaveWith(&PreviewWindow::SaveAsPng, "larger.png"));
    EXPECT_EQ(larger.size(), QSize(2 * Shown().cellSize().width(), Shown().cellSize().height()));
}

// Dark Background: each cell on its pixel's colour, the character in black or white by the
// colour's luma. The first cell is blue (luma 29: white ink), so it holds only blue and blends of
// blue and white; the second, white and blank, stays white. The page saved shows the same.
TEST_F(PreviewExportTest, DarkBackgroundColoursTheCellsAndThePageFollows) {
    Preview()->SetColoured(true, true);
    const QImage png(SaveWith(&PreviewWindow::SaveAsPng, "dark.png"));
    const QSize cell = Shown().cellSize();
    ASSERT_EQ(png.size(), QSize(2 * cell.width(), cell.height()));
    bool blue = false, inked = false;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QColor pixel = png.pixelColor(x, y);
            if (x >= cell.width()) {
                EXPECT_EQ(pixel, QColor(Qt::white)) << x << "," << y;
                continue;
            }
            EXPECT_EQ(pixel.blue(), 255) << x << "," << y;
            EXPECT_EQ(pixel.red(), pixel.green()) << x << "," << y;
            blue = blue || pixel.red() == 0;
            inked = inked || pixel.red() > 0;
        }
    }
    EXPECT_TRUE(blue) << "the cell's ground is the pixel's blue";
    EXPECT_TRUE(inked) << "the character is drawn in white";
    const QByteArray page = ReadFileBytes(SaveWith(&PreviewWindow::SaveAsHtml, "dark.html"));
    EXPECT_TRUE(page.contains("body{background:#000;margin:0}")) << page.toStdString();
    EXPECT_TRUE(
        page.contains("<i style=background:#0000ff;color:#fff>#</i>"
                      "<i style=background:#ffffff;color:#000> </i>\n"))
        << page.toStdString();
}

// Every tool is reached with Tab and used with Space; Escape closes the window.
TEST_F(PreviewExportTest, TheToolsWorkFromTheKeyboard) {
    Preview()->activateWindow();
    Shown().setFocus();
    QStringList visited;
    for (int i = 0; i < 20 && !visited.contains(QStringLiteral("Save as HTML…")); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()))
            visited << button->text();
    }
    ASSERT_TRUE(visited.contains(QStringLiteral("Save as HTML…")))
        << visited.join(", ").toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("Fit")));
    EXPECT_TRUE(visited.contains(QStringLiteral("Monochrome")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(dialogs_.savePrompts.size(), 1u);
    EXPECT_EQ(dialogs_.savePrompts[0].title, QStringLiteral("Save as HTML"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Preview()->isVisible());
}

// The preview's place, view and colour come back the next time, under keys of its own.
TEST_F(PreviewTest, RemembersItsPlaceViewAndColour) {
    Add({Source("a.png", testing::SmallPicture())});
    OpenPreviewOn(1);
    Preview()->resize(640, 480);
    Preview()->SetView(PreviewWindow::View::Actual);
    Preview()->SetColoured(false);
    form_->close();
    EXPECT_EQ(settings_.GetSetting(SettingKey::PreviewView), QStringLiteral("Actual"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::PreviewColour), QStringLiteral("False"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::PreviewBackground), QStringLiteral("False"));
    EXPECT_TRUE(settings_.GetSetting(SettingKey::PreviewGeometry).endsWith(",640,480"));

    PreviewWindow again(dialogs_, settings_);
    EXPECT_EQ(again.view(), PreviewWindow::View::Actual);
    EXPECT_FALSE(again.glyphView().coloured());
    EXPECT_FALSE(again.glyphView().background());
    EXPECT_EQ(again.size(), QSize(640, 480));

    again.SetColoured(true, true);
    again.close();
    EXPECT_EQ(settings_.GetSetting(SettingKey::PreviewBackground), QStringLiteral("True"));
    PreviewWindow dark(dialogs_, settings_);
    EXPECT_TRUE(dark.glyphView().coloured());
    EXPECT_TRUE(dark.glyphView().background());
}

// Clear List takes the preview's picture away: it shows none and says why, its title names no
// picture, and there is nothing to save; a picture listed again is shown again.
TEST_F(PreviewTest, ClearingTheListLeavesThePreviewWithoutAPicture) {
    Add({Source("a.png", Gradient(20, 10))});
    OpenPreviewOn(1);
    ASSERT_EQ(Preview()->windowTitle(), QStringLiteral("Preview — a.png"));
    ASSERT_GT(Shown().rows(), 0);
    ui_.PushButton5->click();
    QApplication::processEvents();
    Settle();
    EXPECT_TRUE(Preview()->source().isEmpty());
    EXPECT_EQ(Preview()->windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(Shown().rows(), 0);
    EXPECT_EQ(Shown().message(), QStringLiteral("No picture: the list no longer holds it."));
    EXPECT_TRUE(Preview()->textArt().isEmpty());
    EXPECT_EQ(Preview()->findChild<QLabel*>(QStringLiteral("PreviewStatus"))->text(),
              QStringLiteral("No picture: the list no longer holds it."));
    Add({Source("b.png", Gradient(20, 10))});
    OpenPreviewOn(1);
    EXPECT_EQ(Preview()->windowTitle(), QStringLiteral("Preview — b.png"));
    EXPECT_GT(Shown().rows(), 0);
}

// The title and the status show a name's newline and tab written out (\012, \011), one line as
// the list's own texts are made printable; adjusted tones are named in the status, since they
// change every result; at the defaults nothing is said of them.
TEST_F(PreviewTest, TheStatusNamesThePicturePrintablyAndTheAdjustedTones) {
    const struct {
        const char* brightness;
        const char* gamma;
        const char* adjusted;
    } rows[] = {{"0", "1", ""},
                {"30", "1", " (adjusted: brightness 30)"},
                {"-5", "1.234", " (adjusted: brightness -5, gamma 1.234)"}};
    Add({Source(QStringLiteral("two\nlines\t.png"), Gradient(20, 10))});
    for (const auto& row : rows) {
        settings_.SaveSetting(SettingKey::Brightness, QLatin1String(row.brightness));
        settings_.SaveSetting(SettingKey::Gamma, QLatin1String(row.gamma));
        OpenPreviewOn(1);
        form_->entryActions().FollowChoices();
        Settle();
        EXPECT_EQ(Preview()->windowTitle(), QStringLiteral("Preview — two\\012lines\\011.png"));
        const QString status =
            Preview()->findChild<QLabel*>(QStringLiteral("PreviewStatus"))->text();
        EXPECT_TRUE(status.startsWith(QStringLiteral("two\\012lines\\011.png") +
                                      QLatin1String(row.adjusted) + QStringLiteral(" — ")))
            << status.toStdString();
    }
}

// Every button of the preview's tool bar has a name a reader says, the one that unfolds the
// tools a narrow window hides too.
TEST_F(PreviewTest, EveryToolHasANameAReaderSays) {
    Add({Source("a.png", Gradient(20, 10))});
    OpenPreviewOn(1);
    Preview()->resize(120, 300);  // narrow: the tools fold away behind their button
    Settle();
    const QList<QToolButton*> buttons = Preview()->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* button : buttons) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(told, nullptr);
        EXPECT_FALSE(told->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
    }
    auto* more = Preview()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name),
              QStringLiteral("More Tools"));
}

// Gamma's slider tells a reader the gamma runs use, in the range its description gives, not its
// step; each key moves it one step (the box's rounding never moves it again), and the gamma
// stored and told follows: 5^(step / 100) in hundredths, 0.2, 0.20325 -> 0.2, 0.20654 -> 0.21,
// 0.20989 -> 0.21. A gamma stored finer than hundredths is shown as runs use it, and another
// change keeps it.
TEST_F(PreviewTest, GammaIsToldAsTheGammaAndStepsEvenly) {
    settings_.SaveSetting(SettingKey::Gamma, QStringLiteral("1.234"));
    AdjustPictureDialog dialog(settings_);
    dialog.show();
    auto* slider = dialog.findChild<QSlider*>(QStringLiteral("GammaSlider"));
    auto* box = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("GammaBox"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("1.234"));
    EXPECT_EQ(dialog.adjustments().gamma, 1.234);
    QAccessibleValueInterface* told =
        QAccessible::queryAccessibleInterface(slider)->valueInterface();
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->currentValue().toDouble(), 1.234);
    EXPECT_EQ(told->minimumValue().toDouble(), 0.2);
    EXPECT_EQ(told->maximumValue().toDouble(), 5.0);
    dialog.findChild<QSpinBox*>()->setValue(7);  // brightness
    EXPECT_EQ(settings_.GetSetting(SettingKey::Gamma), QStringLiteral("1.234"));

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(slider->value(), -100);
    EXPECT_EQ(told->currentValue().toDouble(), 0.2);
    const struct {
        int step;
        double gamma;
    } steps[] = {{-99, 0.2}, {-98, 0.21}, {-97, 0.21}, {-96, 0.21}};
    for (const auto& expected : steps) {
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->value(), expected.step);
        EXPECT_DOUBLE_EQ(told->currentValue().toDouble(), expected.gamma) << expected.step;
        EXPECT_DOUBLE_EQ(StoredAdjustments(settings_).gamma, expected.gamma) << expected.step;
    }
}

}  // namespace
}  // namespace glyphcaster
