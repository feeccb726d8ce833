// A run of many small pictures within a small limit of open files: the pictures prepared ahead of
// their turns hold no file open, so every picture is converted.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "support/pictures.h"

namespace glyphcaster {
namespace {

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");

TEST(OpenFiles, ManySmallPicturesAreAllConvertedUnderALimitOf32OpenFiles) {
    QTemporaryDir dir;
    QStringList arguments = {"-q", "-j2", "-w", "40", "-o", "out"};
    for (int i = 1; i <= 150; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'));
        testing::SavePng(testing::SmallPicture(), dir.filePath(name));
        arguments << name;
    }
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.setChildProcessModifier([] {
        const rlimit files{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(99);
    });
    cli.start(kCli, arguments);
    ASSERT_TRUE(cli.waitForFinished(100'000));
    EXPECT_EQ(cli.readAllStandardError().toStdString(), "");
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files).size(), 150);
}

}  // namespace
}  // namespace glyphcaster
