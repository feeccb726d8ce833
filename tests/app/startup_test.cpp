// Tests of start-up: every stored choice restored, each failing step reported and the next one run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/window/captionbar.h"
#include "app/window/colouredtextview.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "common/platform/systemfolders.h"
#include "convert/runchoices.h"
#include "samples/samples.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

class StartupTest : public ::testing::Test {
protected:
    // The settings store is backed by an ini file in the temporary config folder, so each test
    // starts with an empty store unless it calls Store first.
    StartupTest() : settings_(config_.filePath("Corvane.ini")) {}

    // Builds a new Form1 and runs Form_Load, replacing any earlier window. Tests that call Start
    // more than once restore each time from the same store, which keeps whatever earlier starts
    // and Store calls wrote.
    Form1& Start() {
        Form1Options options(program_.path());
        // The hooks read draw_ and desktop_ when the window calls them, so a test can change those
        // between starts. siteUrl_, by contrast, is copied into the options when Start runs.
        options.openUrl = [this](const QUrl& url) { opened_ << url; };
        options.drawOneToHundred = [this] { return draw_; };
        options.desktopFolder = [this] { return desktop_; };
        options.siteUrl = siteUrl_;
        // The window keeps references to dialogs_ and settings_. Both are declared before form_,
        // so they are destroyed after it.
        form_ = std::make_unique<Form1>(dialogs_, settings_, options);
        form_->Form_Load();
        return *form_;
    }
    // Writes through SaveSetting, the same store the window uses, so a value stored here is what
    // the next Form_Load reads back.
    void Store(SettingKey key, const QString& value) { settings_.SaveSetting(key, value); }
    // Collects the text of every message the scripted dialogs recorded, in order, so tests can
    // check how many reports start-up made and what they say.
    QStringList Reports() const {
        QStringList reports;
        for (const MessageRequest& message : dialogs_.messages) reports << message.text;
        return reports;
    }

    // config_ must be declared before settings_, because settings_ is constructed from a path
    // inside config_.
    QTemporaryDir config_, program_;
    SettingsStore settings_;
    testing::ScriptedDialogs dialogs_;
    std::unique_ptr<Form1> form_;
    QList<QUrl> opened_;
    // The value the draw hook returns. 50 keeps the site from opening unless a test sets 7.
    int draw_ = 50;
    // The folder the window is given as the desktop. Clearing it takes start-up down its
    // no-desktop path.
    QString desktop_ = QStringLiteral("/home/someone/Desktop");
    // Empty by default, which counts as no site configured.
    QString siteUrl_;
};

TEST_F(StartupTest, FirstStartWithAnEmptyStore) {
    // One file in Samples lets the sample-recording step store a snapshot, which is checked at the
    // end of the test.
    QDir(program_.path()).mkpath("Samples");
    testing::WriteFileBytes(program_.filePath("Samples/cat.png"), "x");
    Form1& form = Start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Glyphcaster"));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(dialogs_.applicationTitle, QStringLiteral("Glyphcaster"));
    // With nothing stored, the ramp box shows the second of the four built-in ramps listed below.
    EXPECT_EQ(testing::Ui(form).Combo1->currentText(), QStringLiteral("   ...:+H#W@"));
    QStringList ramps;
    for (int i = 0; i < testing::Ui(form).Combo1->count(); ++i)
        ramps << testing::Ui(form).Combo1->itemText(i);
    EXPECT_EQ(ramps, QStringList({" .:+H#W@", "   ...:+H#W@", " #", "   #"}));
    EXPECT_TRUE(testing::Ui(form).Option1->isChecked());
    EXPECT_TRUE(testing::Ui(form).Option4->isChecked());
    EXPECT_TRUE(testing::Ui(form).Frame4->isEnabled());
    // The default output folder is the desktop folder with a slash appended.
    EXPECT_EQ(testing::Ui(form).Text1->text(), QStringLiteral("/home/someone/Desktop/"));
    EXPECT_EQ(testing::Ui(form).ListView1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Image File(s)"));
    EXPECT_EQ(testing::Ui(form).ListView1->columnWidth(0), 467);
    EXPECT_TRUE(dialogs_.messages.empty());

    // Filling the two boxes stored their texts; the buttons were not clicked, so nothing else.
    EXPECT_EQ(settings_.StoredValue(SettingKey::Ramp), std::optional<QString>("   ...:+H#W@"));
    // The output box's default is stored because filling the box runs the same store handler as
    // typing into it.
    EXPECT_EQ(settings_.StoredValue(SettingKey::OutputFolder),
              std::optional<QString>("/home/someone/Desktop/"));
    // Radio-button choices are stored only when a button is clicked, so with an empty store these
    // keys stay absent after start-up.
    EXPECT_EQ(settings_.StoredValue(SettingKey::ImageSize), std::nullopt);
    EXPECT_EQ(settings_.StoredValue(SettingKey::SaveToFolder), std::nullopt);
    // The snapshot is stored scrambled with kSampleKey. Unscrambling it gives the absolute path of
    // the one sample file.
    EXPECT_EQ(UnscrambleText(settings_.GetSetting(SettingKey::Snapshot), kSampleKey),
              program_.filePath("Samples/cat.png"));
}

// Only the exact texts "2" and "3" select those buttons. Everything else, including " 1", the
// empty text and "4", leaves Option1 checked.
TEST_F(StartupTest, StoredSizeChoiceIsComparedAsText) {
    const std::pair<const char*, const char*> cases[] = {
        {"3", "Option3"},  {"2", "Option2"}, {"1", "Option1"},
        {" 1", "Option1"}, {"", "Option1"},  {"4", "Option1"},
    };
    // Each case stores its value and restarts over the same store. Only this one key changes
    // between cases.
    for (const auto& [stored, chosen] : cases) {
        Store(SettingKey::ImageSize, QString::fromLatin1(stored));
        Form1& form = Start();
        EXPECT_TRUE(form.findChild<QRadioButton*>(QLatin1String(chosen))->isChecked())
            << '"' << stored << '"';
    }
}

// From the cases: "True" in any letter case, or a nonzero number, checks a button; "False" or "0"
// does not. When both keys are true, Option5 ends checked, so it is applied after Option4. When
// both are false, neither button is checked. Frame4 is enabled exactly when Option4 is checked.
TEST_F(StartupTest, StoredOutputChoiceFollowsTheTruthRule) {
    const struct {
        const char* option4;
        const char* option5;
        bool folderChosen, besideChosen;
    } cases[] = {
        {"False", "True", false, true},   {"True", "True", false, true},
        {"False", "False", false, false}, {"1", "0", true, false},
        {"-1", "0", true, false},         {"0", "0", false, false},
        {"TRUE", "false", true, false},
    };
    for (const auto& c : cases) {
        Store(SettingKey::SaveToFolder, QString::fromLatin1(c.option4));
        Store(SettingKey::SaveBesideSource, QString::fromLatin1(c.option5));
        Form1& form = Start();
        EXPECT_EQ(testing::Ui(form).Option4->isChecked(), c.folderChosen)
            << c.option4 << "/" << c.option5;
        EXPECT_EQ(testing::Ui(form).Option5->isChecked(), c.besideChosen)
            << c.option4 << "/" << c.option5;
        EXPECT_EQ(testing::Ui(form).Frame4->isEnabled(), c.folderChosen)
            << c.option4 << "/" << c.option5;
    }
    // None of these values is reported, not even "TRUE" or "-1".
    EXPECT_TRUE(dialogs_.messages.empty());
}

// The window and the command line's --from-settings take one stored file for the same run: each
// key, at its edges and with values that are none of its own, read by the window's start-up and
// controls and by StoredWindowChoices gives the same run. (A truth value that is none, which the
// window reports and goes on past with its button as it was, the command line refuses.)
TEST_F(StartupTest, TheWindowAndTheCommandLineTakeEveryStoredKeyAlike) {
    const struct {
        SettingKey key;
        QStringList values;
    } cases[] = {
        {SettingKey::Ramp, {"", " .", "  \u65e5\u672c"}},
        {SettingKey::ImageSize, {"1", "2", "3", "2 ", "02", "4", "x"}},
        {SettingKey::SaveToFolder, {"False", "True", "0", "-1"}},
        {SettingKey::SaveBesideSource, {"True", "False", "1"}},
        {SettingKey::OutputFolder, {"/nowhere/at/all", "", "/tmp"}},
        {SettingKey::TextWidth, {"0", "pixels", "Pixels", "1", "80", "5001", "-3", "x"}},
        {SettingKey::ResultFormat, {"txt", "HTML", "ansi", "csv", ""}},
        {SettingKey::Symbols, {"blocks", "Braille", "sextants"}},
        {SettingKey::Dithering, {"ordered", "DIFFUSION", "x"}},
        {SettingKey::ShapeSet, {"ramp", "x"}},
        {SettingKey::KeepFolders, {"True", "1", "maybe"}},
        {SettingKey::Brightness, {"-100", "100", "101", "x"}},
        {SettingKey::Contrast, {"50", "-101"}},
        {SettingKey::Gamma, {"0.2", "5", "5.1", "nan"}},
        {SettingKey::Levels, {"auto", "10:20", "9:2", "0:256"}},
    };
    // For each key and value: store the value, start the window and take its run options, read the
    // same store through StoredWindowChoices, and compare the two results. Then put the key back
    // before the next case.
    for (const auto& c : cases)
        for (const QString& value : c.values) {
            // The earlier value is kept so that each case changes a single key, not the sum of
            // every case before it.
            const std::optional<QString> before = settings_.StoredValue(c.key);
            Store(c.key, value);
            const ConversionOptions window = Start().RunOptions();
            // StoredWindowChoices is given the same default output folder the window fills in: the
            // desktop folder with a slash appended.
            const ConversionOptions stored =
                RunOptionsOf(StoredWindowChoices(settings_, desktop_ + QStringLiteral("/")));
            EXPECT_TRUE(window == stored)
                << "key " << int(c.key) << " = \"" << value.toStdString() << "\"";
            // Restores the earlier stored value. If the key was absent, the text of its default is
            // stored instead, so later cases see the same choices.
            Store(c.key, before.value_or(DefaultText(DefaultWhenAbsent(c.key))));
        }
    // On failure, the message shows every report joined line by line.
    EXPECT_TRUE(dialogs_.messages.empty()) << Reports().join(u'\n').toStdString();
}

// Two stored words that are not truth values give two reports, one per step, in start-up order.
// The steps after them still run.
TEST_F(StartupTest, AStoredWordThatIsNoTruthValueIsReportedAndStartUpGoesOn) {
    Store(SettingKey::SaveToFolder, QStringLiteral("maybe"));
    Store(SettingKey::SaveBesideSource, QStringLiteral("perhaps"));
    Form1& form = Start();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    // Each report begins with a type-mismatch heading followed by the place in Form_Load where the
    // step failed.
    EXPECT_TRUE(reports[0].startsWith(
        QStringLiteral("Type mismatch\r\nin Pictoscribe2021/08/31.Form1.Form_Load at line 158")));
    EXPECT_TRUE(reports[1].startsWith(
        QStringLiteral("Type mismatch\r\nin Pictoscribe2021/08/31.Form1.Form_Load at line 160")));
    // The failed steps change nothing, so Option4 keeps its default checked state.
    EXPECT_TRUE(testing::Ui(form).Option4->isChecked()) << "the button keeps its state";
    EXPECT_EQ(testing::Ui(form).Text1->text(), QStringLiteral("/home/someone/Desktop/"))
        << "later steps still ran";
}

// An empty stored text counts as a value: both boxes come back empty rather than falling back to
// their defaults.
TEST_F(StartupTest, EmptiedBoxesRestoreEmpty) {
    Store(SettingKey::OutputFolder, QString());
    Store(SettingKey::Ramp, QString());
    Form1& form = Start();
    EXPECT_EQ(testing::Ui(form).Text1->text(), QString());
    EXPECT_EQ(testing::Ui(form).Combo1->currentText(), QString());
}

// With no desktop folder, start-up makes exactly one report. The output box stays empty even
// though "/stored/" is in the store.
TEST_F(StartupTest, WithoutADesktopFolderTheReportNamesLine168AndTheBoxStaysEmpty) {
    Store(SettingKey::OutputFolder, QStringLiteral("/stored/"));
    desktop_.clear();
    Form1& form = Start();
    ASSERT_EQ(Reports().size(), 1);
    EXPECT_TRUE(Reports()[0].contains(QStringLiteral("Form_Load at line 168")));
    EXPECT_EQ(testing::Ui(form).Text1->text(), QString());
}

// A settings file that cannot be read: one report at the first look at the settings, the window
// starts with every default, and the file is never replaced.
TEST_F(StartupTest, AnUnreadableSettingsFileIsReportedOnceAndLeftAlone) {
    // A folder stands where the settings file should be, so the store cannot read it.
    const QString folder = config_.filePath(QStringLiteral("unreadable.ini"));
    QDir().mkpath(folder);
    SettingsStore unreadable(folder);
    Form1Options options(program_.path());
    options.desktopFolder = [this] { return desktop_; };
    // Built directly rather than through Start so the unreadable store is used. No openUrl, draw
    // or site hooks are set.
    Form1 form(dialogs_, unreadable, options);
    form.Form_Load();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Cannot read the settings file \"") + folder))
        << reports[0].toStdString();
    // The report names the place in Form_Load where the settings are first read.
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Form_Load at line 110")));
    EXPECT_EQ(testing::Ui(form).Combo1->currentText(), QStringLiteral("   ...:+H#W@"));
    EXPECT_EQ(testing::Ui(form).Text1->text(), QStringLiteral("/home/someone/Desktop/"));
    // The folder still exists afterwards, so start-up did not replace it with a file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The snapshot is written only while it is empty. The second start, with b.png added, leaves the
// first recording as it was.
TEST_F(StartupTest, SamplesAreRecordedOnlyWhileNoneAreRecorded) {
    QDir(program_.path()).mkpath("Samples");
    testing::WriteFileBytes(program_.filePath("Samples/a.png"), "x");
    Start();
    const QString first = settings_.GetSetting(SettingKey::Snapshot);
    testing::WriteFileBytes(program_.filePath("Samples/b.png"), "x");
    Start();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Snapshot), first);
}

// A recorded sample path that no longer exists, here under /gone, is replaced with the sample
// found in the program's own Samples folder.
TEST_F(StartupTest, SamplesRecordedWhereTheProgramUsedToBeAreRecordedAgain) {
    Store(SettingKey::Snapshot, ScrambleText(QStringLiteral("/gone/Samples/a.png"), kSampleKey));
    QDir(program_.path()).mkpath("Samples");
    testing::WriteFileBytes(program_.filePath("Samples/a.png"), "x");
    Start();
    EXPECT_EQ(UnscrambleText(settings_.GetSetting(SettingKey::Snapshot), kSampleKey),
              program_.filePath("Samples/a.png"));
}

// Without a desktop folder the results go to the home folder, so the first conversion works.
TEST(DesktopOrHomeFolder, TheHomeFolderWhenThereIsNoDesktopFolder) {
    // HOME is pointed at an empty temporary folder and restored before the checks. A failing
    // expectation therefore cannot leave HOME changed for later tests.
    QTemporaryDir home;
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Taken before Desktop exists, so this call sees only the home folder.
    const QString withoutDesktop = platform::DesktopOrHomeFolder();
    QDir(home.path()).mkdir(QStringLiteral("Desktop"));
    const QString withDesktop = platform::DesktopOrHomeFolder();
    qputenv("HOME", before);
    EXPECT_EQ(withoutDesktop, home.path());
    EXPECT_EQ(withDesktop, home.filePath(QStringLiteral("Desktop")));
}

// With no Samples folder in the program folder, the snapshot key stays empty.
TEST_F(StartupTest, WithoutASamplesFolderNothingIsRecorded) {
    Start();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Snapshot), QString());
}

// Three starts: draw 7 with no site, draw 8 with a site, and draw 7 with a site. Only the last
// opens the site, and exactly once.
TEST_F(StartupTest, TheSiteOpensOnlyWhenTheDrawIsSevenAndThereIsASite) {
    draw_ = 7;
    Start();
    EXPECT_TRUE(opened_.isEmpty()) << "no site configured";
    siteUrl_ = QStringLiteral("https://example.org/");
    draw_ = 8;
    Start();
    EXPECT_TRUE(opened_.isEmpty());
    draw_ = 7;
    Start();
    EXPECT_EQ(opened_, QList<QUrl>({QUrl(QStringLiteral("https://example.org/"))}));
}

// A name without blanks is returned whole. The two longer names lose their trailing words.
TEST(ApplicationTitleOf, CutsAtTheLastBlank) {
    EXPECT_EQ(ApplicationTitleOf(QStringLiteral("Glyphcaster")), QStringLiteral("Glyphcaster"));
    EXPECT_EQ(ApplicationTitleOf(QStringLiteral("Glyph Caster Pro")),
              QStringLiteral("Glyph Caster"));
    EXPECT_EQ(
        ApplicationTitleOf(QStringLiteral("An exceedingly long product name for a tiny converter")),
        QStringLiteral("An exceedingly long product name for a"));
}

// The option handlers store what changed, when it changed.
TEST_F(StartupTest, OptionClicksAreStoredAtOnce) {
    // Clicking Option5 stores both truth keys as the words "False" and "True". It also disables
    // the folder frame, its box and the "..." button. Clicking Option4 reverses all of this.
    Form1& form = Start();
    testing::Ui(form).Option5->click();
    EXPECT_EQ(settings_.GetSetting(SettingKey::SaveToFolder), QStringLiteral("False"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::SaveBesideSource), QStringLiteral("True"));
    EXPECT_FALSE(testing::Ui(form).Frame4->isEnabled());
    EXPECT_FALSE(testing::Ui(form).Text1->isEnabled());
    EXPECT_FALSE(testing::Ui(form).PushButton7->isEnabled());
    testing::Ui(form).Option4->click();
    EXPECT_EQ(settings_.GetSetting(SettingKey::SaveToFolder), QStringLiteral("True"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::SaveBesideSource), QStringLiteral("False"));
    EXPECT_TRUE(testing::Ui(form).Frame4->isEnabled());
    // A size click stores the button's digit as text.
    testing::Ui(form).Option3->click();
    EXPECT_EQ(settings_.GetSetting(SettingKey::ImageSize), QStringLiteral("3"));
    testing::Ui(form).Option2->click();
    EXPECT_EQ(settings_.GetSetting(SettingKey::ImageSize), QStringLiteral("2"));
}

// Every edit stores the whole current text at once, including the empty text left by clearing the
// box.
TEST_F(StartupTest, TypingStoresEveryIntermediateText) {
    Form1& form = Start();
    testing::Ui(form).Combo1->clearEditText();
    EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QString());
    QTest::keyClick(testing::Ui(form).Combo1->lineEdit(), Qt::Key_A);
    EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QStringLiteral("a"));
    QTest::keyClick(testing::Ui(form).Combo1->lineEdit(), Qt::Key_B);
    EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QStringLiteral("ab"));
    // setCurrentIndex alone does not emit activated, because Qt emits that signal only for user
    // choices. The test therefore emits it itself to reach the handler that stores the chosen
    // ramp.
    testing::Ui(form).Combo1->setCurrentIndex(2);
    emit testing::Ui(form).Combo1->activated(2);
    EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QStringLiteral(" #"));
    // Typing appends to the default already in the box, so the stored text is the desktop path
    // followed by x.
    QTest::keyClicks(testing::Ui(form).Text1, QStringLiteral("x"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::OutputFolder),
              QStringLiteral("/home/someone/Desktop/x"));
}

// Typing into the ramp box in a real, active window: what is typed is what stays and is stored,
// letter case and all; nothing is completed from the four ramps, and leaving the box keeps it.
TEST_F(StartupTest, TheRampBoxKeepsExactlyWhatIsTyped) {
    // Typing and focus changes need a shown, active window. The test stops if the window does not
    // become active.
    Form1& form = Start();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A single blank, a lowercase form of a built-in ramp, and blanks only: texts a completer or a
    // trimming step would alter.
    const char* typed[] = {" ", " .:+h#w@", "   "};
    for (const char* text : typed) {
        testing::Ui(form).Combo1->setFocus();
        testing::Ui(form).Combo1->clearEditText();
        QTest::keyClicks(testing::Ui(form).Combo1->lineEdit(), QString::fromLatin1(text));
        EXPECT_EQ(testing::Ui(form).Combo1->currentText(), QString::fromLatin1(text));
        EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QString::fromLatin1(text));
        testing::Ui(form).Text1->setFocus();  // leaving the box
        // Focus moves through the event loop, so the test waits until the ramp box has lost focus
        // before checking the text again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !testing::Ui(form).Combo1->hasFocus(); }));
        EXPECT_EQ(testing::Ui(form).Combo1->currentText(), QString::fromLatin1(text));
        EXPECT_EQ(settings_.GetSetting(SettingKey::Ramp), QString::fromLatin1(text));
    }
}

// LastFolder sets where the folder dialog opens. A chosen folder gets a slash appended unless it
// is already "/". The box and OutputFolder take that text, while LastFolderDot takes the folder
// exactly as chosen.
TEST_F(StartupTest, BrowsingForTheOutputFolder) {
    Store(SettingKey::LastFolder, QStringLiteral("/from/add-folder"));
    Form1& form = Start();
    const struct {
        const char* chosen;
        const char* box;
    } cases[] = {{"/out", "/out/"}, {"/", "/"}};
    for (const auto& c : cases) {
        dialogs_.folderAnswers.enqueue(QString::fromLatin1(c.chosen));
        testing::Ui(form).PushButton7->click();
        EXPECT_EQ(testing::Ui(form).Text1->text(), QLatin1String(c.box));
        EXPECT_EQ(settings_.GetSetting(SettingKey::OutputFolder), QLatin1String(c.box));
        EXPECT_EQ(settings_.GetSetting(SettingKey::LastFolderDot), QLatin1String(c.chosen));
    }
    // Two browses were answered, and both opened at LastFolder, which browsing never changes.
    ASSERT_EQ(dialogs_.folderPrompts.size(), 2u);
    for (const auto& prompt : dialogs_.folderPrompts) {
        EXPECT_EQ(prompt.title, QStringLiteral("Please select folder:"));
        EXPECT_EQ(prompt.initialFolder, QStringLiteral("/from/add-folder"))
            << "the next browse still starts there";
    }
    // No answer is queued, so this browse is cancelled. The box and LastFolderDot keep the last
    // choice.
    testing::Ui(form).PushButton7->click();  // cancelled
    EXPECT_EQ(testing::Ui(form).Text1->text(), QStringLiteral("/"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::LastFolderDot), QStringLiteral("/"));
}

// Hover: over a push button the pointer turns into the hand, over the rest of the window back
// to the ordinary one; never while the window is busy.
class HoverTest : public StartupTest {
protected:
    // Sends a move event with no button pressed, at the widget's centre, straight to that widget.
    // It gives local and global positions, so the real pointer's position plays no part.
    void MoveOver(QWidget* area) {
        const QPoint inside = area->rect().center();
        QMouseEvent move(QEvent::MouseMove, QPointF(inside), QPointF(area->mapToGlobal(inside)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
};

// Buttons switch the pointer to Custom, the resetting areas switch it to Default, and the silent
// widgets leave it alone. A Busy pointer is never changed by any move.
TEST_F(HoverTest, ButtonsShowTheHandAndTheRestTheOrdinaryPointer) {
    Form1& form = Start();
    form.show();
    const QList<QWidget*> buttons = {testing::Ui(form).PushButton1, testing::Ui(form).PushButton2,
                                     testing::Ui(form).PushButton3, testing::Ui(form).PushButton4,
                                     testing::Ui(form).PushButton5, testing::Ui(form).PushButton7};
    const QList<QWidget*> resetting = {&form,
                                       testing::Ui(form).Frame1,
                                       testing::Ui(form).Frame2,
                                       testing::Ui(form).Frame4,
                                       testing::Ui(form).Frame5,
                                       testing::Ui(form).Text1,
                                       testing::Ui(form).RichTextBox1,
                                       testing::Ui(form).ListView1->viewport()};
    const QList<QWidget*> silent = {testing::Ui(form).Option1, testing::Ui(form).Option5,
                                    testing::Ui(form).Combo1, testing::Ui(form).ProgressBar1};
    for (QWidget* button : buttons) {
        // Each check starts from a state different from the one expected, so that a change can be
        // seen.
        form.SetPointerState(PointerState::Default);
        MoveOver(button);
        EXPECT_EQ(form.pointerState(), PointerState::Custom) << button->objectName().toStdString();
        EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor)
            << "no HAND-M.CUR: the toolkit's hand";
    }
    for (QWidget* area : resetting) {
        form.SetPointerState(PointerState::Custom);
        MoveOver(area);
        EXPECT_EQ(form.pointerState(), PointerState::Default) << area->objectName().toStdString();
    }
    for (QWidget* area : silent) {
        form.SetPointerState(PointerState::Custom);
        MoveOver(area);
        EXPECT_EQ(form.pointerState(), PointerState::Custom) << area->objectName().toStdString();
    }
    for (QWidget* area : buttons + resetting) {
        // Covers every button and every resetting area, the widgets that would otherwise change
        // the pointer.
        form.SetPointerState(PointerState::Busy);
        MoveOver(area);
        EXPECT_EQ(form.pointerState(), PointerState::Busy) << area->objectName().toStdString();
    }
}

// The pointer file's own hot spot is where the hand points (here 5, 7), not the picture's centre.
TEST_F(HoverTest, APointerFileBesideTheProgramIsTheHandWithItsHotSpot) {
    // A 32 by 32 image is saved through the toolkit's CUR writer and then patched as the comment
    // below describes.
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::blue);
    const QString file = program_.filePath("HAND-M.CUR");
    ASSERT_TRUE(hand.save(file, "CUR"));
    // The toolkit writes an icon directory; a cursor's differs in its type (2) and in the first
    // entry's hot spot, x then y, little-endian, where an icon keeps planes and bit count.
    QByteArray bytes = testing::ReadFileBytes(file);
    bytes[2] = 2;
    bytes[10] = 5;
    bytes[11] = 0;
    bytes[12] = 7;
    bytes[13] = 0;
    testing::WriteFileBytes(file, bytes);
    Form1& form = Start();
    form.SetPointerState(PointerState::Custom);
    // The file beside the program is loaded at start-up, so Custom gives a bitmap cursor with the
    // patched hot spot rather than the toolkit's hand.
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(5, 7));
}

// "..." is disabled while results go beside their pictures: no hand over it then.
TEST_F(HoverTest, ADisabledButtonShowsNoHand) {
    Form1& form = Start();
    form.show();
    testing::Ui(form).Option5->click();
    ASSERT_FALSE(testing::Ui(form).PushButton7->isEnabled());
    form.SetPointerState(PointerState::Custom);
    MoveOver(testing::Ui(form).PushButton7);
    // Over the disabled "..." button the pointer resets instead of showing the hand. Clicking
    // Option4 re-enables the button, and the hand comes back over it.
    EXPECT_EQ(form.pointerState(), PointerState::Default);
    testing::Ui(form).Option4->click();
    MoveOver(testing::Ui(form).PushButton7);
    EXPECT_EQ(form.pointerState(), PointerState::Custom);
}

class ThemeTest : public StartupTest {
protected:
    // Renders the shown window and samples a pixel 4 pixels in from the bottom-right corner of
    // Frame1's geometry, where the frame's background shows.
    QColor FrameColour(Form1& form) {
        form.show();
        const QImage window = form.grab().toImage();
        return window.pixelColor(testing::Ui(form).Frame1->geometry().bottomRight() - QPoint(4, 4));
    }
};

TEST_F(ThemeTest, WithoutASkinFileTheWindowStaysWhite) {
    // The skin is looked for as the file x/o.cjs under the program folder. A directory with that
    // name does not count.
    QDir(program_.path()).mkpath("x/o.cjs");  // a folder of that name does not count
    Form1& form = Start();
    EXPECT_EQ(FrameColour(form), QColor(Qt::white));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(ThemeTest, ASkinFileTurnsTheWindowFramesAndOptionsToButtonFaceAndStylesTheWindow) {
    QDir(program_.path()).mkpath("x");
    // The file's contents are used as a style sheet: this rule colours PushButton2's text.
    testing::WriteFileBytes(program_.filePath("x/o.cjs"),
                            "QPushButton#PushButton2 { color: rgb(200, 0, 0); }");
    Form1& form = Start();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // If the platform's button colour were white, the checks below could not tell a skinned window
    // from a plain one.
    ASSERT_NE(buttonFace, QColor(Qt::white));
    EXPECT_EQ(FrameColour(form), buttonFace);
    EXPECT_EQ(form.palette().color(QPalette::Window), buttonFace);
    // Samples a pixel near Option3's top-right corner, in the option's own background.
    EXPECT_EQ(testing::Ui(form).Option3->grab().toImage().pixelColor(
                  testing::Ui(form).Option3->width() - 2, 1),
              buttonFace);
    EXPECT_EQ(testing::Ui(form).PushButton2->palette().color(QPalette::ButtonText),
              QColor(200, 0, 0));
    // Reading and applying the skin file produces no reports.
    EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace glyphcaster
