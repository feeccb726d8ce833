#include <gtest/gtest.h>

#include "convert/exporters.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

// A 4 x 2 picture: its one row of three characters samples red, red, white. With the ramp " &"
// every pixel but white is "&", so the row reads "&& ": one red run of two, one white run.
ColouredText RedRedWhite() {
    const QRgb red = qRgb(255, 0, 0);
    const QImage picture = testing::MakePicture(4, 2, {{1, 1, red}, {2, 1, red}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" &"); };
    return {RenderText(picture, hooks).value(), picture};
}

TEST(Exporters, TheTextIsTheRenderingAsItIs) {
    EXPECT_EQ(RedRedWhite().text, QByteArray("&& \r\n\r\n"));
    EXPECT_EQ(ResultBytes(RedRedWhite(), OutputFormat::Text, QString()), RedRedWhite().text);
}

TEST(Exporters, HtmlIsAPageWithOneElementPerRunOfAColour) {
    EXPECT_EQ(HtmlPage(RedRedWhite(), QStringLiteral("a<b>.png")),
              QByteArray("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                         "<title>a&lt;b&gt;.png</title>\n"
                         "<style>body{background:#ffffff;margin:0}"
                         "pre{font-family:monospace;line-height:1;margin:0}</style>\n"
                         "</head>\n<body><pre>\n"
                         "<span style=\"color:#ff0000\">&amp;&amp;</span>"
                         "<span style=\"color:#ffffff\"> </span>\n"
                         "</pre></body>\n</html>\n"));
}

// Markup characters drawn from the ramp are escaped in the page like those of names. With the ramp
// ' <"' black is '"' (k = 3), grey 128 is '<' (k = 3 - floor(0.50196 x 2) = 2), white ' '.
TEST(Exporters, HtmlEscapesMarkupFromTheRamp) {
    const QImage picture =
        testing::MakePicture(4, 2, {{1, 1, qRgb(0, 0, 0)}, {2, 1, qRgb(128, 128, 128)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" <\""); };
    const ColouredText marks{RenderText(picture, hooks).value(), picture};
    ASSERT_EQ(marks.text, QByteArray("\"< \r\n\r\n"));
    const QByteArray page = HtmlPage(marks, QStringLiteral("p.png"));
    EXPECT_TRUE(
        page.contains("<pre>\n<span style=\"color:#000000\">&quot;</span>"
                      "<span style=\"color:#808080\">&lt;</span>"
                      "<span style=\"color:#ffffff\"> </span>\n</pre>"))
        << page.toStdString();
}

TEST(Exporters, AnsiColoursEachRunAndResetsAtTheLineEnd) {
    EXPECT_EQ(AnsiText(RedRedWhite()),
              QByteArray("\x1b[38;2;255;0;0m&&\x1b[38;2;255;255;255m \x1b[0m\n"));
}

// The palettes' nearest colours, worked out from xterm's values: the cube's levels 0, 95, 135, 175,
// 215, 255 and greys 8 + 10 k; the 16 colours with their bright halves at 90-97.
TEST(Exporters, ColoursMapToTheNearestOfEachPalette) {
    const struct {
        int red, green, blue, xterm256, ansi16;
    } cases[] = {
        {0, 0, 0, 16, 30},         // black: the cube's corner beats grey 8
        {255, 0, 0, 196, 91},      // 16 + 36 x 5; bright red exactly
        {205, 0, 0, 160, 31},      // 205 lies nearest 215 (cube 4): 16 + 36 x 4; red exactly
        {128, 128, 128, 244, 90},  // grey 128 = 8 + 10 x 12 exactly; bright black 127
        {95, 135, 175, 67, 90},    // cube (1, 2, 3): 16 + 36 + 12 + 3; grey 127: 32² + 8² + 48²
        {255, 255, 255, 231, 97},  // the cube's white beats grey 238
        {0, 0, 200, 20, 34},       // 200 lies nearest 215 (cube 4): 16 + 4; blue 238
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Xterm256Index(c.red, c.green, c.blue), c.xterm256)
            << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(Ansi16Code(c.red, c.green, c.blue), c.ansi16)
            << c.red << "," << c.green << "," << c.blue;
    }
}

// At each depth a run's colour is set once, runs that map to the colour in effect set none, and
// every row ends with a reset; with no colours the rows alone.
TEST(Exporters, AnsiAtEachColourDepth) {
    // Red, a red just off it, white: "&& " with the ramp " &".
    const QImage picture =
        testing::MakePicture(4, 2, {{1, 1, qRgb(255, 0, 0)}, {2, 1, qRgb(250, 5, 5)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" &"); };
    const ColouredText reds{RenderText(picture, hooks).value(), picture};
    EXPECT_EQ(AnsiText(reds, ColourDepth::None), QByteArray("&& \n"));
    EXPECT_EQ(AnsiText(reds, ColourDepth::Sixteen), QByteArray("\x1b[91m&&\x1b[97m \x1b[0m\n"));
    EXPECT_EQ(AnsiText(reds, ColourDepth::TwoFiftySix),
              QByteArray("\x1b[38;5;196m&&\x1b[38;5;231m \x1b[0m\n"));
    EXPECT_EQ(AnsiText(reds, ColourDepth::TrueColour),
              QByteArray("\x1b[38;2;255;0;0m&\x1b[38;2;250;5;5m&\x1b[38;2;255;255;255m \x1b[0m\n"));
}

// Characters of more than one byte stay whole; a picture without rows gives no rows.
TEST(Exporters, UnicodeRampsAndEmptyRenderings) {
    const QImage picture = testing::MakePicture(3, 2, {{1, 1, qRgb(0, 0, 0)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QString::fromUtf8("░█"); };
    const ColouredText blocks{RenderText(picture, hooks).value(), picture};
    EXPECT_EQ(AnsiText(blocks), QByteArray("\x1b[38;2;0;0;0m\xE2\x96\x88\x1b[38;2;255;255;255m"
                                           "\xE2\x96\x91\x1b[0m\n"));
    const QImage strip = testing::MakePicture(5, 1);
    const ColouredText empty{RenderText(strip, hooks).value(), strip};
    EXPECT_EQ(AnsiText(empty), QByteArray());
}

}  // namespace
}  // namespace glyphcaster
