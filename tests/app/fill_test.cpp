// Tests of filling the list from dialogs, folder scans and drops, with the window kept responsive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <utility>

#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "filelist/addfolder.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

// Filling the list through the window: the add-folder command and drops.
class FillTest : public ::testing::Test {
protected:
    // These tests fill the list through a Form1 with the add-folder prompts, the file picker, the
    // samples button and drops made of sent drag-enter and drop events. They check the listed
    // paths, the stored settings, the pointer state and any reported messages. The FillTest
    // fixture works in a temporary tree and queues answers on the scripted dialogs before each
    // button click. Scans finish after the click returns, so the fixture waits until the form's
    // list filler is no longer busy, and Listed turns full paths back into tree-relative ones.
    // Other tests build their own form: for the samples button, for a timed 100,000-file drop, and
    // for closing during a scan.
    QString At(const QString& relative) const { return tree_.filePath(relative); }
    void MakeFiles(const QStringList& relativePaths) {
        for (const QString& relative : relativePaths) {
            // The parent folder is created first so nested paths such as "pics/deeper/c.Jpg" can
            // be written; for "loose.txt" the parent is the tree itself.
            QDir(tree_.path()).mkpath(QFileInfo(relative).path());
            testing::WriteFileBytes(At(relative), "x");
        }
    }
    void WaitUntilFilled() {
        // This polls busy() for up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form_.listFiller().busy(); }, 20'000));
    }
    QStringList Listed() {
        QStringList relative;
        for (const QString& path : form_.fileList().texts())
            relative << QDir(tree_.path()).relativeFilePath(path);
        return relative;
    }
    void AddFolder(const QString& extension, const QString& folder) {
        // Both answers are queued before the click: the extension prompt is answered first, then
        // the folder picker.
        dialogs_.textAnswers.enqueue(extension);
        dialogs_.folderAnswers.enqueue(folder);
        testing::Ui(form_).PushButton3->click();
    }
    bool Drop(QMimeData* data) {
        QWidget* target = testing::Ui(form_).ListView1->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused drag-enter means no drop event is sent, and the helper reports false.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    QMimeData* Files(const QStringList& relativePaths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& relative : relativePaths) urls << QUrl::fromLocalFile(At(relative));
        data->setUrls(urls);
        // mime_ owns the data; the events only point to it, so it must outlive them.
        mime_.emplace_back(data);
        return data;
    }

    QTemporaryDir tree_, config_;
    testing::ScriptedDialogs dialogs_;
    // The settings live in a file inside config_, so values stored by one test never reach
    // another.
    SettingsStore settings_{config_.filePath(QStringLiteral("Corvane.ini"))};
    Form1 form_{dialogs_, settings_, Form1Options{}};
    std::vector<std::unique_ptr<QMimeData>> mime_;
};

TEST_F(FillTest, AddFolderAsksForAnExtensionThenAFolderAndScansItsTree) {
    MakeFiles({"pics/a.jpg", "pics/B.JPG", "pics/notes.txt", "pics/deeper/c.Jpg"});
    AddFolder("jpg", At("pics"));
    // The pointer turns Busy as soon as the scan starts and returns to Default once the filler is
    // idle.
    EXPECT_EQ(form_.pointerState(), PointerState::Busy);
    WaitUntilFilled();
    EXPECT_EQ(form_.pointerState(), PointerState::Default);
    // Extensions are matched without regard to case and subfolders are scanned, so "B.JPG" and
    // "deeper/c.Jpg" are kept while "notes.txt" is not.
    EXPECT_EQ(Listed(), QStringList({"pics/a.jpg", "pics/B.JPG", "pics/deeper/c.Jpg"}));

    ASSERT_EQ(dialogs_.textPrompts.size(), 1u);
    EXPECT_EQ(dialogs_.textPrompts[0].title, QString());
    EXPECT_EQ(
        dialogs_.textPrompts[0].prompt,
        QStringLiteral(
            "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
            "all doc files, etc.)"));
    EXPECT_EQ(dialogs_.textPrompts[0].initial, QStringLiteral("*"));
    ASSERT_EQ(dialogs_.folderPrompts.size(), 1u);
    EXPECT_EQ(dialogs_.folderPrompts[0].title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(dialogs_.folderPrompts[0].initialFolder, QString());
    EXPECT_EQ(settings_.GetSetting(SettingKey::Extension), QStringLiteral("jpg"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::LastFolder), At("pics"));

    AddFolder("*", At("pics/deeper"));
    WaitUntilFilled();
    // The second round's prompts start from the answers stored by the first: "jpg" and the "pics"
    // folder.
    EXPECT_EQ(dialogs_.textPrompts[1].initial, QStringLiteral("jpg"));
    EXPECT_EQ(dialogs_.folderPrompts[1].initialFolder, At("pics"));
    // mid(3) skips the three entries left by the first scan; "*" on "deeper" adds only "c.Jpg".
    EXPECT_EQ(Listed().mid(3), QStringList({"pics/deeper/c.Jpg"}));
}

// A leading "*." or "." of the answer is the pattern's own: ".jpg" and "*.jpg" mean "jpg".
TEST_F(FillTest, AnExtensionTypedWithItsDotMeansTheSame) {
    MakeFiles({"pics/a.jpg", "pics/b.png"});
    const std::pair<const char*, const char*> answers[] = {
        {".jpg", "jpg"}, {"*.jpg", "jpg"}, {"jpg", "jpg"}, {"*", "*"}, {"*.*", "*"}};
    for (const auto& [typed, stored] : answers) {
        // The list is cleared each round, so Listed shows only this answer's matches.
        form_.fileList().Clear();
        AddFolder(QString::fromLatin1(typed), At("pics"));
        WaitUntilFilled();
        EXPECT_EQ(settings_.GetSetting(SettingKey::Extension), QLatin1String(stored)) << typed;
        const QStringList expected = QLatin1String(stored) == QLatin1String("jpg")
                                         ? QStringList({"pics/a.jpg"})
                                         : QStringList({"pics/a.jpg", "pics/b.png"});
        EXPECT_EQ(Listed(), expected) << typed;
    }
}

TEST_F(FillTest, CancellingThePromptStoresNothingAndOpensNoPicker) {
    // An empty answer counts as cancelling the prompt. The extension is not even stored with a
    // default, as StoredValue shows.
    AddFolder(QString(), At("."));
    EXPECT_TRUE(dialogs_.folderPrompts.empty());
    EXPECT_EQ(settings_.StoredValue(SettingKey::Extension), std::nullopt);
}

TEST_F(FillTest, CancellingThePickerKeepsTheAnswerButNotTheFolder) {
    // A folder stored earlier must survive a cancelled picker.
    settings_.SaveSetting(SettingKey::LastFolder, QStringLiteral("/earlier"));
    AddFolder("txt", QString());
    EXPECT_EQ(settings_.GetSetting(SettingKey::Extension), QStringLiteral("txt"));
    EXPECT_EQ(settings_.GetSetting(SettingKey::LastFolder), QStringLiteral("/earlier"));
    EXPECT_EQ(form_.pointerState(), PointerState::Default);
    // With no folder chosen, nothing is scanned and the pointer never stays Busy.
    EXPECT_EQ(form_.fileList().Count(), 0);
}

TEST_F(FillTest, DroppedFilesAndFoldersAreAddedInTheDroppedOrder) {
    MakeFiles({"A/one.txt", "A/sub/two.png", "B/three.jpg", "loose.txt"});
    // "loose.txt" is dropped twice and listed twice; each folder is expanded in place, in its
    // dropped order.
    ASSERT_TRUE(Drop(Files({"loose.txt", "A", "B", "loose.txt"})));
    WaitUntilFilled();
    EXPECT_EQ(Listed(),
              QStringList({"loose.txt", "A/one.txt", "A/sub/two.png", "B/three.jpg", "loose.txt"}));
    EXPECT_EQ(form_.pointerState(), PointerState::Default) << "a drop does not change the pointer";
}

TEST_F(FillTest, OnlyFileListsCanBeDropped) {
    auto* text = new QMimeData;
    text->setText(QStringLiteral("just text"));
    mime_.emplace_back(text);
    // Plain text and a non-file URL are both refused at drag-enter.
    EXPECT_FALSE(Drop(text));
    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
    mime_.emplace_back(web);
    EXPECT_FALSE(Drop(web));
    EXPECT_EQ(form_.fileList().Count(), 0);
}

TEST_F(FillTest, ADroppedPathThatIsGoneIsReportedAndTheRestAdded) {
    MakeFiles({"here.txt"});
    // The missing path is skipped with one error message naming it, and the existing file is still
    // added.
    ASSERT_TRUE(Drop(Files({"gone.txt", "here.txt"})));
    WaitUntilFilled();
    EXPECT_EQ(Listed(), QStringList({"here.txt"}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(At("gone.txt")));
    EXPECT_EQ(dialogs_.messages[0].title, QStringLiteral("Application Error"));
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

TEST(SamplesButton, AppendsTheRecordedSamplesAndOffersToOpenTheirFolder) {
    QTemporaryDir program;
    QDir(program.path()).mkpath("Samples");
    testing::WriteFileBytes(program.filePath("Samples/b.png"), "x");
    testing::WriteFileBytes(program.filePath("Samples/a.jpg"), "x");
    testing::ScriptedDialogs dialogs;
    SettingsStore settings;
    QList<QUrl> opened;
    Form1Options options(program.path());
    options.openUrl = [&opened](const QUrl& url) { opened << url; };
    Form1 form(dialogs, settings, options);
    // The samples are recorded after the form exists, and the Yes answer is queued for the
    // question the button asks.
    RecordSampleFiles(settings, program.path());
    dialogs.questionAnswers.enqueue(MessageAnswer::Yes);
    testing::Ui(form).PushButton4->click();
    // "a.jpg" is listed before "b.png" even though "b.png" was written first.
    EXPECT_EQ(form.fileList().texts(),
              QStringList({program.filePath("Samples/a.jpg"), program.filePath("Samples/b.png")}));
    // The folder is opened as a file URL with a trailing slash.
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(program.filePath("Samples") + "/")}));
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

// The processor time this process has used, all its threads together, in milliseconds: the work
// done, which a loaded machine that makes the process wait does not stretch.
double WorkMs() {
    // clock() counts ticks of CLOCKS_PER_SEC per second, so two seconds of processor time give
    // 2000 ms.
    return double(std::clock()) * 1e3 / CLOCKS_PER_SEC;
}

// A drop of a tree of 100,000 files: every file arrives, and the window's event loop keeps
// running all the while. A 2 ms timer ticks throughout; a scan that held the window, by working
// on its thread or by making it wait for the scan's own, would show as one stretch between ticks
// in which most of the drop's work was done. The drop's progress is counted in work (processor
// time) rather than time: a loaded machine stretches the time between ticks, not the work done
// between them.
TEST(LargeDrop, TheWindowStaysLiveWhileAHundredThousandFilesArrive) {
    QTemporaryDir tree;
    // The two counts multiply to the 100,000 files checked below.
    testing::MakeFileTree(tree.path(), 100, 1000);
    testing::ScriptedDialogs dialogs;
    SettingsStore settings;
    Form1 form(dialogs, settings, Form1Options());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));  // its first paint is not part of the drop

    QEventLoop loop;
    // The loop ends when the filler goes idle, or after 60 seconds at most.
    QObject::connect(&form.listFiller(), &ListFiller::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    double mostBetweenTicks = 0;
    const double start = WorkMs();
    double lastTick = start;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = WorkMs();
        // exchange stores now and returns the previous tick, so each gap is measured between
        // consecutive ticks.
        mostBetweenTicks = qMax(mostBetweenTicks, now - std::exchange(lastTick, now));
    });
    ticker.start(2);
    AddDroppedPaths(dialogs, form.listFiller(), {tree.path()});
    loop.exec();
    const double end = WorkMs();
    // The stretch after the last tick counts too, or a scan that finished without ticking would
    // pass.
    mostBetweenTicks = qMax(mostBetweenTicks, end - lastTick);
    EXPECT_EQ(form.fileList().Count(), 100'000);
    // For example, if the drop uses 900 ms of work in all, no gap between ticks may reach 450 ms.
    EXPECT_LT(mostBetweenTicks * 2, end - start) << mostBetweenTicks << " ms of the drop's "
                                                 << end - start << " ms of work between two ticks";
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace glyphcaster

namespace glyphcaster {
namespace {

TEST_F(FillTest, AddImageFilesAppendsTheChosenFilesThroughTheWindow) {
    dialogs_.fileAnswers.enqueue({"/pics/b.jpg", "/pics/a.jpg"});
    // Only two answers are queued, so the third click's picker yields nothing and adds nothing.
    // The repeated "b.jpg" is kept, and files stay in the picker's order.
    dialogs_.fileAnswers.enqueue({"/pics/b.jpg"});
    testing::Ui(form_).PushButton1->click();
    testing::Ui(form_).PushButton1->click();
    testing::Ui(form_).PushButton1->click();  // cancelled
    EXPECT_EQ(form_.fileList().texts(), QStringList({"/pics/b.jpg", "/pics/a.jpg", "/pics/b.jpg"}));
    EXPECT_EQ(dialogs_.fileRequests.size(), 3u);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FillTest, ClosingTheWindowStopsAScan) {
    testing::MakeFileTree(tree_.path(), 100, 1000);
    // Dropping "." hands over the whole tree, which is still being scanned when the drop returns.
    ASSERT_TRUE(Drop(Files({"."})));
    ASSERT_TRUE(form_.listFiller().busy());
    form_.close();
    // close() stops the filler at once, without waiting for the scan to finish.
    EXPECT_FALSE(form_.listFiller().busy());
    const int listed = form_.fileList().Count();
    form_.listFiller().WaitForScan();  // the scan's thread has seen it must stop
    // Events queued by the scan before it stopped are delivered here, so late arrivals would
    // change the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(form_.fileList().Count(), listed) << "nothing arrives after the window closed";
}

}  // namespace
}  // namespace glyphcaster
