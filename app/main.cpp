// Starts the window: hands the files to an open window, or makes one, restores the choices and
// lists the files.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/access/accessibility.h"
#include "app/desktop/qtdialogs.h"
#include "app/desktop/windowhandoff.h"
#include "app/window/commandline.h"
#include "app/window/form1.h"
#include "app/window/mainwindow.h"
#include "app/window/programstyle.h"
#include "buildconfig.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/platform/processes.h"
#include "common/settingsstore.h"
#include "common/taskpool.h"
#include "convert/conversionjob.h"

namespace {
// Arguments by their bytes: a name that is not UTF-8 still names its file.
QStringList ArgumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << glyphcaster::PathFromNative(argv[i]);
    return arguments;
}
}  // namespace

int main(int argc, char* argv[]) {
    glyphcaster::platform::FitMemoryUseToLimits();
    const glyphcaster::WindowRequest request =
        glyphcaster::ParseWindowCommandLine(ArgumentsOf(argc, argv));
    if (request == glyphcaster::WindowRequest::Help) {
        std::fputs(glyphcaster::WindowHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (request == glyphcaster::WindowRequest::Version) {
        std::printf("glyphcaster %s\n", glyphcaster::buildconfig::kVersion);
        return 0;
    }

    QApplication application(argc, argv);
    // What is left once the toolkit took its own options (-style, -platform...).
    const QStringList arguments = ArgumentsOf(argc, argv);
    const QString workingFolder = glyphcaster::AbsolutePathOf(QStringLiteral("."));
    glyphcaster::InstallAccessibility();
    QApplication::setApplicationName(QStringLiteral("Glyphcaster"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(glyphcaster::buildconfig::kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.glyphcaster"));

    // The user's window is open already: it takes the files and comes to the front.
    if (!glyphcaster::AsksForANewWindow(arguments) &&
        glyphcaster::WindowHandOff::HandToOpenWindow(
            glyphcaster::WindowPaths(arguments, workingFolder)))
        return 0;

    // What an earlier window left when it was killed mid-run goes, beside the start.
    glyphcaster::TaskPool housekeeping(1);
    (void)housekeeping.Start([root = glyphcaster::TemporaryRoot()] {
        glyphcaster::RemoveAbandonedPrivateFolders(root);
    });
    glyphcaster::UseProgramStyle();
    glyphcaster::QtDialogs dialogs;
    glyphcaster::SettingsStore settings;
    // Changes wait for a busy lock without holding the window up; one that lasts is said once.
    constexpr int kLastingLockMs = 10'000;
    settings.SetLastingFailureReport(
        [&dialogs](const QString& report) {
            dialogs.ShowMessage({QString(), report, glyphcaster::MessageIcon::Warning,
                                 glyphcaster::MessageButtons::Ok});
        },
        kLastingLockMs);
    glyphcaster::MainWindow window(
        dialogs, settings, glyphcaster::Form1Options(QCoreApplication::applicationDirPath()));
    dialogs.setOwner(&window);
    // Later starts hand their files to this window.
    glyphcaster::WindowHandOff handOff([&window](const QStringList& paths) {
        window.form().AddCommandLinePaths(paths);
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    glyphcaster::StartWindow(window.form(), arguments, workingFolder, &window);
    return application.exec();
}
