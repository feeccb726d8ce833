// Tests of the window's command line: help and version without a display, files and folders listed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/window/commandline.h"
#include "app/window/form1.h"
#include "buildconfig.h"
#include "common/platform/files.h"
#include "support/pictures.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

TEST(WindowCommandLine, HelpAndVersionAreAskedForBeforeAnyPath) {
    const std::pair<QStringList, WindowRequest> cases[] = {
        {{"glyphcaster"}, WindowRequest::Run},
        {{"glyphcaster", "a.png", "--help"}, WindowRequest::Help},
        {{"glyphcaster", "-h"}, WindowRequest::Help},
        {{"glyphcaster", "--version", "a.png"}, WindowRequest::Version},
        {{"glyphcaster", "-platform", "offscreen", "a.png"}, WindowRequest::Run},
        {{"glyphcaster", "--", "--help"}, WindowRequest::Run},  // a file named "--help"
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(ParseWindowCommandLine(arguments), expected) << arguments.join(' ').toStdString();
}

TEST(WindowCommandLine, PathsAreMadeWholeFromTheWorkingFolder) {
    const std::pair<QStringList, QStringList> cases[] = {
        {{"glyphcaster"}, {}},
        {{"glyphcaster", "a.png", "sub/../b.jpg"}, {"/home/u/a.png", "/home/u/b.jpg"}},
        {{"glyphcaster", "/srv/pictures", "file:///tmp/my%20photo.jpg"},
         {"/srv/pictures", "/tmp/my photo.jpg"}},
        // Options left over are the toolkit's; after "--" everything is a path.
        {{"glyphcaster", "-reverse", "x.png", "--", "-odd.png"},
         {"/home/u/x.png", "/home/u/-odd.png"}},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(WindowPaths(arguments, QStringLiteral("/home/u")), expected)
            << arguments.join(' ').toStdString();
}

// Both answers come before the toolkit starts: they work with no display at all.
TEST(WindowCommandLine, HelpAndVersionNeedNoDisplay) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    const QString path = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster");
    program.start(path, {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(),
              QByteArray("glyphcaster ") + buildconfig::kVersion + "\n");
    program.start(path, {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("Usage: glyphcaster [OPTION]..."));
}

// Nothing the first paint does not show is loaded to build the window: no image plugin (the
// toolkit loads them all to read the one icon its menu bar builds from a file).
TEST(WindowCommandLine, BuildingTheWindowLoadsNoImagePlugin) {
    QTemporaryDir runtime, config;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster"), {"--new-window"});
    // The window listens for later starts once it is built.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !QDir(runtime.path())
                        .entryList({QStringLiteral("glyphcaster-window-*")}, QDir::System)
                        .isEmpty();
        },
        10'000));
    program.kill();
    program.waitForFinished(5000);
    const QByteArray said = program.readAllStandardError();
    EXPECT_TRUE(said.contains("platforms")) << "the plugin log is not there to be read";
    EXPECT_FALSE(said.contains("imageformats")) << said.toStdString();
}

// A window killed in the middle of a run leaves its private folder, with copies of the user's
// pictures, in the temporary folder: the next start removes it, and nothing else of that name
// prefix (the command line's results in "glyphcaster-art", the user's notes).
TEST(WindowCommandLine, TheNextStartRemovesWhatAWindowKilledMidRunLeft) {
    QTemporaryDir runtime, config, temp;
    const pid_t killedWindow = ::fork();
    ASSERT_GE(killedWindow, 0);
    if (killedWindow == 0) {
        const auto folder = platform::WorkingFolder::Make(
            QFile::encodeName(temp.path()).toStdString(), "glyphcaster-");
        if (folder) {
            const QString copy = QFile::decodeName(QByteArray::fromStdString(folder->path())) +
                                 QStringLiteral("/3/temp.jpg");
            QDir().mkpath(QFileInfo(copy).path());
            testing::WriteFileBytes(copy, "a copy");
        }
        ::_exit(folder ? 0 : 1);  // killed: the folder stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killedWindow, &status, 0), killedWindow);
    ASSERT_EQ(status, 0);
    const QStringList left = testing::EntriesOf(temp.path());
    ASSERT_EQ(left.size(), 1);
    for (const char* users : {"glyphcaster-art", "glyphcaster-notes/sub", "glyphcaster-Photos"}) {
        QDir(temp.path()).mkpath(users);
        testing::WriteFileBytes(temp.filePath(users) + "/kept.txt", "the user's");
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("TEMP"), temp.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster"), {"--new-window"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp.filePath(left[0])); }, 10'000))
        << testing::EntriesOf(temp.path()).join(", ").toStdString();
    // The window listens for later starts once it is built, long after the clean-up began.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QDir(runtime.path()).entryList(QDir::System).isEmpty(); }, 10'000));
    program.kill();
    program.waitForFinished(5000);
    EXPECT_EQ(testing::EntriesOf(temp.path()),
              QStringList({"glyphcaster-Photos", "glyphcaster-art", "glyphcaster-notes"}));
    EXPECT_EQ(testing::ReadFileBytes(temp.filePath("glyphcaster-notes/sub/kept.txt")),
              "the user's");
}

// What "Open With" in a file manager gives the window: a picture and a folder, listed as a drop
// lists them (the folder through its tree).
TEST(WindowCommandLine, TheWindowListsTheFilesAndFoldersItIsGiven) {
    QTemporaryDir config, pictures;
    testing::SavePng(testing::SmallPicture(), pictures.filePath("one.png"));
    QDir(pictures.path()).mkpath("tree/deeper");
    testing::WriteFileBytes(pictures.filePath("tree/deeper/two.jpg"), "x");
    testing::ScriptedDialogs dialogs;
    SettingsStore settings(config.filePath(QStringLiteral("Corvane.ini")));
    Form1 form(dialogs, settings, Form1Options(GLYPHCASTER_PROGRAM_DIR));
    StartWindow(
        form, {"glyphcaster", "one.png", QUrl::fromLocalFile(pictures.filePath("tree")).toString()},
        pictures.path());
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.fileList().Count() == 2; }, 10'000));
    EXPECT_EQ(form.fileList().texts(), QStringList({pictures.filePath("one.png"),
                                                    pictures.filePath("tree/deeper/two.jpg")}));
}

// Names given that do not exist are said in one plain message; the others are listed.
TEST(WindowCommandLine, MissingPathsAreNamedInOneMessage) {
    QTemporaryDir config, pictures;
    testing::SavePng(testing::SmallPicture(), pictures.filePath("one.png"));
    testing::ScriptedDialogs dialogs;
    SettingsStore settings(config.filePath(QStringLiteral("Corvane.ini")));
    Form1 form(dialogs, settings, Form1Options(GLYPHCASTER_PROGRAM_DIR));
    StartWindow(form, {"glyphcaster", "missing.png", "one.png", "gone/"}, pictures.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.fileList().Count() == 1; }, 10'000));
    EXPECT_EQ(form.fileList().texts(), QStringList({pictures.filePath("one.png")}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("These files do not exist:\n%1\n%2")
                  .arg(pictures.filePath("missing.png"), pictures.filePath("gone")));
    EXPECT_EQ(dialogs.messages[0].title, QString());
}

}  // namespace
}  // namespace glyphcaster
