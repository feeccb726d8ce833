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
