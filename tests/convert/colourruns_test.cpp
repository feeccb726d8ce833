// Runs of one colour in ANSI and HTML results of art with two colours per cell: a run is cells of
// one ink on one paper, so neighbours that share their ink but not their paper stay apart.
#include <gtest/gtest.h>

#include "convert/exporters.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

// Five right half blocks, all in red ink, on blue, blue, green, blue, green paper: the first two
// are one run, every other neighbour starts a run of its own.
ColouredText RedInkOnTwoPapers() {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QImage ink = testing::MakePicture(6, 2);
    QImage paper = testing::MakePicture(6, 2);
    const QRgb papers[] = {blue, blue, green, blue, green};
    for (int column = 0; column < 5; ++column) {
        ink.setPixel(column + 1, 1, red);
        paper.setPixel(column + 1, 1, papers[column]);
    }
    return {QString::fromUtf8("\u2590\u2590\u2590\u2590\u2590\r\n\r\n").toUtf8(), ink, paper};
}

// The escapes worked out from the terminal's palettes: red is bright red (91) in 16 colours and
// 196 in 256; blue is blue (34, on it 44) and 21; green is bright green (92, on it 102) and 46.
TEST(ColourRuns, AnsiRunsEndWhereThePaperChanges) {
    const struct {
        ColourDepth depth;
        const char* onBlue;
        const char* onGreen;
    } depths[] = {
        {ColourDepth::Sixteen, "\x1b[91;44m", "\x1b[91;102m"},
        {ColourDepth::TwoFiftySix, "\x1b[38;5;196;48;5;21m", "\x1b[38;5;196;48;5;46m"},
        {ColourDepth::TrueColour, "\x1b[38;2;255;0;0;48;2;0;0;255m",
         "\x1b[38;2;255;0;0;48;2;0;255;0m"},
    };
    const QByteArray block = QString::fromUtf8("\u2590").toUtf8();
    for (const auto& depth : depths) {
        const QByteArray onBlue = depth.onBlue, onGreen = depth.onGreen;
        const QByteArray expected = onBlue + block + block + onGreen + block + onBlue + block +
                                    onGreen + block + "\x1b[0m\n";
        EXPECT_EQ(ResultBytes(RedInkOnTwoPapers(), {OutputFormat::Ansi, depth.depth}), expected)
            << int(depth.depth);
    }
}

// Both paints are used by two runs, so each is named once in the style sheet, in the order they
// reach their second run, and each run names its own.
TEST(ColourRuns, HtmlRunsEndWhereThePaperChanges) {
    const QString page = QString::fromUtf8(ResultBytes(
        RedInkOnTwoPapers(), {OutputFormat::Html, ColourDepth::TrueColour}, QStringLiteral("p")));
    EXPECT_TRUE(
        page.contains(QStringLiteral(".a{color:#ff0000;background:#0000ff}\n"
                                     ".b{color:#ff0000;background:#00ff00}\n")))
        << page.toStdString();
    EXPECT_TRUE(
        page.contains(QString::fromUtf8("<i class=a>\u2590\u2590</i><i class=b>\u2590</i>"
                                        "<i class=a>\u2590</i><i class=b>\u2590</i>\n")))
        << page.toStdString();
}

}  // namespace
}  // namespace glyphcaster
