// Colours of the command line's results drawn in blocks: two colours per cell, each neighbour's
// own; and a page keeps its colours whatever --colors or NO_COLOR say, as those are the
// terminal's colours and a page is always in colour.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "support/pictures.h"

namespace glyphcaster {
namespace {

const QString kCli = QStringLiteral(GLYPHCASTER_PROGRAM_DIR "/glyphcaster-cli");

// A picture of 4 x 2 pixels in columns of blue, red, green and red: in blocks of 2 x 2 parts,
// two cells, each a right half block in red ink, on blue paper and on green paper.
class BlockColoursTest : public ::testing::Test {
protected:
    BlockColoursTest() {
        QImage picture(4, 2, QImage::Format_RGB32);
        const QRgb columns[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) picture.setPixel(x, y, columns[x]);
        testing::SavePng(picture, dir_.filePath("p.png"));
    }

    // The result on standard output, converted with these options after the common ones.
    QByteArray Converted(const QStringList& options, bool noColor = false) {
        QProcess cli;
        cli.setWorkingDirectory(dir_.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("NO_COLOR");
        if (noColor) environment.insert("NO_COLOR", "1");
        cli.setProcessEnvironment(environment);
        cli.start(kCli, QStringList{"-q", "--symbols", "blocks", "-w", "0"} + options +
                            QStringList{"-o", "-", "p.png"});
        EXPECT_TRUE(cli.waitForFinished(60'000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        return cli.readAllStandardOutput();
    }

    QTemporaryDir dir_;
};

TEST_F(BlockColoursTest, AnsiCellsOfOneInkOnTwoPapersShowBoth) {
    EXPECT_EQ(QString::fromUtf8(Converted({"-f", "ansi", "--colors", "truecolor"})),
              QString::fromUtf8("\x1b[38;2;255;0;0;48;2;0;0;255m\u2590"
                                "\x1b[38;2;255;0;0;48;2;0;255;0m\u2590\x1b[0m\n"));
}

// Each paint is used once, so each run carries its own style; the page is dark behind cells of
// two colours.
TEST_F(BlockColoursTest, PagesShowBothColoursOfEachCellAtEveryColourDepthAndWithNoColor) {
    const QString cells = QString::fromUtf8(
        "<i style=color:#ff0000;background:#0000ff>\u2590</i>"
        "<i style=color:#ff0000;background:#00ff00>\u2590</i>\n");
    const struct {
        const char* what;
        QStringList options;
        bool noColor;
    } runs[] = {
        {"the default", {}, false},
        {"--colors none", {"--colors", "none"}, false},
        {"--colors 16", {"--colors", "16"}, false},
        {"--colors 256", {"--colors", "256"}, false},
        {"--colors truecolor", {"--colors", "truecolor"}, false},
        {"NO_COLOR", {}, true},
    };
    QString first;
    for (const auto& run : runs) {
        const QString page =
            QString::fromUtf8(Converted(QStringList{"-f", "html"} + run.options, run.noColor));
        // --colors and NO_COLOR are the terminal's: the page is the same whatever they say.
        if (first.isEmpty()) first = page;
        EXPECT_EQ(page, first) << run.what;
        EXPECT_TRUE(page.contains(cells)) << run.what << ":\n" << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("body{background:#000;margin:0}")))
            << run.what << ":\n"
            << page.toStdString();
    }
}

}  // namespace
}  // namespace glyphcaster
