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

ResultStyle Styled(OutputFormat format, ColourDepth colours = ColourDepth::TrueColour,
                   bool background = false, double cellRatio = 2.0) {
    return {format, colours, background, cellRatio};
}

TEST(Exporters, TheTextIsTheRenderingAsItIs) {
    EXPECT_EQ(RedRedWhite().text, QByteArray("&& \r\n\r\n"));
    EXPECT_EQ(ResultBytes(RedRedWhite(), Styled(OutputFormat::Text)), RedRedWhite().text);
}

// Each colour here has one run: written where it is used, with no name in the style sheet. The
// rows are spaced by the cell ratio in character widths.
TEST(Exporters, HtmlIsAPageWithOneElementPerRunOfAColour) {
    EXPECT_EQ(ResultBytes(RedRedWhite(), Styled(OutputFormat::Html), QStringLiteral("a<b>.png")),
              QByteArray("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                         "<title>a&lt;b&gt;.png</title>\n<style>\n"
                         "body{background:#fff;margin:0}\n"
                         "pre{font-family:monospace;line-height:2ch;margin:0}\n"
                         "i{font-style:normal}\n"
                         "</style>\n</head>\n<body>\n"
                         "<pre role=\"img\" aria-label=\"Text art of a&lt;b&gt;.png\">\n"
                         "<i style=color:#ff0000>&amp;&amp;</i><i style=color:#ffffff> </i>\n"
                         "</pre>\n</body>\n</html>\n"));
}

// Braille has no glyphs in monospace fonts: a browser takes wider ones from another font, so a
// page of braille sets each pattern in a box one character wide (a page without braille has
// neither the boxes nor their rule).
TEST(Exporters, HtmlSetsEachBrailleCharacterInACellsWidth) {
    const QRgb red = qRgb(255, 0, 0);
    const QImage picture = testing::MakePicture(4, 2, {{1, 1, red}, {2, 1, red}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" \u28FF"); };
    const ColouredText braille{RenderText(picture, hooks).value(), picture};
    const QByteArray page = ResultBytes(braille, Styled(OutputFormat::Html));
    EXPECT_TRUE(
        page.contains("b{display:inline-block;width:1ch;font-weight:normal;"
                      "text-align:center}\n"));
    EXPECT_TRUE(
        page.contains("<i style=color:#ff0000><b>\u28FF</b><b>\u28FF</b></i>"
                      "<i style=color:#ffffff> </i>\n"))
        << page.toStdString();
    EXPECT_FALSE(ResultBytes(RedRedWhite(), Styled(OutputFormat::Html)).contains("<b>"));
    EXPECT_FALSE(ResultBytes(RedRedWhite(), Styled(OutputFormat::Html)).contains("b{"));
}

// A 6 x 2 picture whose row samples red, white, red, white, blue: "& & &" with the ramp " &".
// Red reaches its second run first (the third), so it is named "a", white "b"; blue, used once,
// keeps its colour in place.
ColouredText RedWhiteRedWhiteBlue() {
    const QRgb red = qRgb(255, 0, 0);
    const QImage picture =
        testing::MakePicture(6, 2, {{1, 1, red}, {3, 1, red}, {5, 1, qRgb(0, 0, 255)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" &"); };
    return {RenderText(picture, hooks).value(), picture};
}

TEST(Exporters, HtmlNamesTheColoursOfMoreThanOneRun) {
    const QByteArray page =
        ResultBytes(RedWhiteRedWhiteBlue(), Styled(OutputFormat::Html), QStringLiteral("p"));
    EXPECT_TRUE(
        page.contains("i{font-style:normal}\n.a{color:#ff0000}\n.b{color:#ffffff}\n"
                      "</style>"))
        << page.toStdString();
    EXPECT_TRUE(
        page.contains("<i class=a>&amp;</i><i class=b> </i><i class=a>&amp;</i>"
                      "<i class=b> </i><i style=color:#0000ff>&amp;</i>\n</pre>"))
        << page.toStdString();
}

// With backgrounds each cell takes its pixel's colour and its character black or white by the
// colour's luma (0.299 R + 0.587 G + 0.114 B against 128: red 76, blue 29 and white 255); the
// page is dark and each run fills its cells' height (1.5 character widths here).
TEST(Exporters, HtmlWithBackgroundsAndAnotherCellRatio) {
    const QByteArray page = ResultBytes(
        RedWhiteRedWhiteBlue(), Styled(OutputFormat::Html, ColourDepth::TrueColour, true, 1.5),
        QStringLiteral("p"));
    EXPECT_TRUE(page.contains(
        "body{background:#000;margin:0}\n"
        "pre{font-family:monospace;line-height:1.5ch;margin:0}\n"
        "i{font-style:normal;display:inline-block;height:calc(1.5ch + 1px);margin-bottom:-1px;"
        "vertical-align:top}\n"
        ".a{background:#ff0000;color:#fff}\n.b{background:#ffffff;color:#000}\n</style>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("<i class=b> </i><i style=background:#0000ff;color:#fff>&amp;</i>"))
        << page.toStdString();
}

// Names run a-z, A-Z, then two characters (a letter, then a letter or digit: "aa" ... "Z9"),
// then three. A row of 3277 colours, then the same again: the k-th colour reaches its second run
// k-th, so colour 0 is "a", 51 "Z", 52 "aa", 53 "ab", 3275 = 52 + 52 x 62 - 1 "Z9", 3276 "aaa".
TEST(Exporters, HtmlColourNamesGrowAsNeeded) {
    constexpr int kColours = 3277;
    QImage picture(2 * kColours + 1, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const auto colourOf = [](int k) { return qRgb(k & 255, k >> 8, 7); };
    for (int k = 0; k < kColours; ++k) {
        picture.setPixel(1 + k, 1, colourOf(k));
        picture.setPixel(1 + kColours + k, 1, colourOf(k));
    }
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" &"); };
    const ColouredText art{RenderText(picture, hooks).value(), picture};
    const QByteArray page = ResultBytes(art, Styled(OutputFormat::Html), QStringLiteral("p"));
    const struct {
        const char* name;
        const char* colour;
    } cases[] = {{"a", "#000007"},  {"Z", "#330007"},  {"aa", "#340007"},
                 {"ab", "#350007"}, {"Z9", "#cb0c07"}, {"aaa", "#cc0c07"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(page.contains(QByteArray("\n.") + c.name + "{color:" + c.colour + "}\n"))
            << c.name;
        EXPECT_TRUE(page.contains(QByteArray("<i class=") + c.name + ">&amp;</i>")) << c.name;
    }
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
    const QByteArray page = ResultBytes(marks, Styled(OutputFormat::Html), QStringLiteral("p.png"));
    EXPECT_TRUE(
        page.contains("\">\n<i style=color:#000000>&quot;</i>"
                      "<i style=color:#808080>&lt;</i>"
                      "<i style=color:#ffffff> </i>\n</pre>"))
        << page.toStdString();
}

// A picture's name reaches the page as its title and its art's label: control characters (that
// would retitle a terminal the page is printed on) and bytes that are not UTF-8 are shown as
// escapes there, as the command line shows them.
TEST(Exporters, HtmlShowsControlCharactersOfTheNameAsEscapes) {
    const QString name = QStringLiteral("evil\x1b]0;TITLE\x07\nline") + QChar(char16_t(0xDCE9)) +
                         QStringLiteral(".png");
    const QByteArray page = ResultBytes(RedRedWhite(), Styled(OutputFormat::Html), name);
    const QByteArray shown = "evil\\033]0;TITLE\\007\\012line\\351.png";
    EXPECT_TRUE(page.contains("<title>" + shown + "</title>")) << page.toStdString();
    EXPECT_TRUE(page.contains("aria-label=\"Text art of " + shown + "\"")) << page.toStdString();
    for (const char byte : page)
        EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
}

TEST(Exporters, AnsiColoursEachRunAndResetsAtTheLineEnd) {
    EXPECT_EQ(ResultBytes(RedRedWhite(), Styled(OutputFormat::Ansi)),
              QByteArray("\x1b[38;2;255;0;0m&&\x1b[38;2;255;255;255m \x1b[0m\n"));
}

// The palettes' nearest colours to the eye, worked out in OKLab (lightness L, colourfulness C)
// from xterm's values: the cube's levels 0, 95, 135, 175, 215, 255 and greys 8 + 10 k (256);
// the 16 colours with their bright halves at 90-97; the 8 of codes 30-37 alone.
TEST(Exporters, ColoursMapToTheNearestToTheEyeOfEachPalette) {
    const struct {
        const char* what;
        int red, green, blue, xterm256, ansi16, ansi8;
    } cases[] = {
        {"black: each palette's own", 0, 0, 0, 16, 30, 30},
        {"red: bright red exactly; the 8's only red", 255, 0, 0, 196, 91, 31},
        {"xterm's red: 215 is the cube's nearest level", 205, 0, 0, 160, 31, 31},
        {"white: the cube's corner; bright white; the 8's white (229)", 255, 255, 255, 231, 97, 37},
        // L 0.60: grey 8 + 10 x 12 and 127 exactly; of the 8 only black (L 0) and white (L 0.92)
        // show a grey, and white is nearer (the cyan nearer still by L is not a grey).
        {"mid grey stays grey", 128, 128, 128, 244, 90, 37},
        // L 0.36: grey 58 (L 0.35) beside the cube's 95 (0.46); bright black (0.60) beside black.
        {"dark grey", 60, 60, 60, 237, 90, 30},
        {"blue: exactly; xterm's blue 238 (L 0.43), not 92,92,255 (L 0.53, paler)", 0, 0, 255, 21,
         34, 34},
        // A pale blue (L 0.79, C 0.07) keeps its hue: cyan (L 0.78) rather than white or grey.
        {"pale blue keeps its hue", 150, 190, 230, 110, 36, 36},
        // A dark purple keeps its hue at 16 and 8: magenta, not black or blue.
        {"purple keeps its hue", 128, 0, 128, 90, 35, 35},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Xterm256Index(c.red, c.green, c.blue), c.xterm256) << c.what;
        EXPECT_EQ(Ansi16Code(c.red, c.green, c.blue), c.ansi16) << c.what;
        EXPECT_EQ(Ansi8Code(c.red, c.green, c.blue), c.ansi8) << c.what;
    }
}

// At each depth, with and without backgrounds, a run's colour is set once, runs that map to the
// colour in effect set none, and every row ends with a reset; with no colours the rows alone.
TEST(Exporters, AnsiAtEachColourDepth) {
    // Red, a red just off it, white: "&& " with the ramp " &".
    const QImage picture =
        testing::MakePicture(4, 2, {{1, 1, qRgb(255, 0, 0)}, {2, 1, qRgb(250, 5, 5)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" &"); };
    const ColouredText reds{RenderText(picture, hooks).value(), picture};
    const struct {
        ColourDepth depth;
        bool background;
        QByteArray expected;
    } cases[] = {
        {ColourDepth::None, false, "&& \n"},
        {ColourDepth::Eight, false, "\x1b[31m&&\x1b[37m \x1b[0m\n"},
        {ColourDepth::Sixteen, false, "\x1b[91m&&\x1b[97m \x1b[0m\n"},
        {ColourDepth::TwoFiftySix, false, "\x1b[38;5;196m&&\x1b[38;5;231m \x1b[0m\n"},
        {ColourDepth::TrueColour, false,
         "\x1b[38;2;255;0;0m&\x1b[38;2;250;5;5m&\x1b[38;2;255;255;255m \x1b[0m\n"},
        // Backgrounds: the colour behind, bright white on the reds (luma 76 and 78), black on
        // white; the 16 colours' background codes are their foreground codes + 10.
        {ColourDepth::None, true, "&& \n"},
        // 8 colours have no bright codes: white is 37 and 47.
        {ColourDepth::Eight, true, "\x1b[41;37m&&\x1b[47;30m \x1b[0m\n"},
        {ColourDepth::Sixteen, true, "\x1b[101;97m&&\x1b[107;30m \x1b[0m\n"},
        {ColourDepth::TwoFiftySix, true, "\x1b[48;5;196;97m&&\x1b[48;5;231;30m \x1b[0m\n"},
        {ColourDepth::TrueColour, true,
         "\x1b[48;2;255;0;0;97m&\x1b[48;2;250;5;5;97m&\x1b[48;2;255;255;255;30m \x1b[0m\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultBytes(reds, Styled(OutputFormat::Ansi, c.depth, c.background)), c.expected)
            << int(c.depth) << " " << c.background;
}

// With backgrounds the character is dark from a luma of exactly 128 up (0.299 R + 0.587 G +
// 0.114 B): grey 128 is 128.000 and dark; 127,128,128 is 127.701 and light; green 218 is
// 127.966 and light, green 219 128.553 and dark. Pages and ANSI follow the same rule.
TEST(Exporters, TheCharacterTurnsDarkAtALumaOfExactly128) {
    const QImage picture = testing::MakePicture(5, 2,
                                                {{1, 1, qRgb(128, 128, 128)},
                                                 {2, 1, qRgb(127, 128, 128)},
                                                 {3, 1, qRgb(0, 218, 0)},
                                                 {4, 1, qRgb(0, 219, 0)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral("&"); };
    const ColouredText cells{RenderText(picture, hooks).value(), picture};
    EXPECT_EQ(ResultBytes(cells, Styled(OutputFormat::Ansi, ColourDepth::TrueColour, true)),
              QByteArray("\x1b[48;2;128;128;128;30m&\x1b[48;2;127;128;128;97m&"
                         "\x1b[48;2;0;218;0;97m&\x1b[48;2;0;219;0;30m&\x1b[0m\n"));
    const QByteArray page =
        ResultBytes(cells, Styled(OutputFormat::Html, ColourDepth::TrueColour, true));
    for (const char* cell : {"background:#808080;color:#000", "background:#7f8080;color:#fff",
                             "background:#00da00;color:#fff", "background:#00db00;color:#000"})
        EXPECT_TRUE(page.contains(cell)) << cell << "\n" << page.toStdString();
}

// Art of two colours per cell: each cell's character in its colour on its background, at each
// depth (blue is the 16 colours' 34 and the palette's 21, red 91/101 and 196, green 92 and
// 46); cells of one paint are one run; a page lays them out as cells on their colour.
TEST(Exporters, CellsOfTwoColoursShowBoth) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const ColouredText cells{
        QString::fromUtf8("\u259F\u2590\u2590\r\n\r\n").toUtf8(),
        testing::MakePicture(4, 2, {{1, 1, blue}, {2, 1, green}, {3, 1, green}}),
        testing::MakePicture(4, 2, {{1, 1, red}, {2, 1, red}, {3, 1, red}})};
    const struct {
        ColourDepth depth;
        const char* expected;
    } depths[] = {
        {ColourDepth::None, "\u259F\u2590\u2590\n"},
        {ColourDepth::Sixteen, "\x1b[34;101m\u259F\x1b[92;101m\u2590\u2590\x1b[0m\n"},
        {ColourDepth::TwoFiftySix,
         "\x1b[38;5;21;48;5;196m\u259F\x1b[38;5;46;48;5;196m\u2590\u2590\x1b[0m\n"},
        {ColourDepth::TrueColour,
         "\x1b[38;2;0;0;255;48;2;255;0;0m\u259F"
         "\x1b[38;2;0;255;0;48;2;255;0;0m\u2590\u2590\x1b[0m\n"},
    };
    for (const auto& depth : depths)
        EXPECT_EQ(QString::fromUtf8(ResultBytes(cells, Styled(OutputFormat::Ansi, depth.depth))),
                  QString::fromUtf8(depth.expected))
            << int(depth.depth);
    const QString page =
        QString::fromUtf8(ResultBytes(cells, Styled(OutputFormat::Html), QStringLiteral("p")));
    EXPECT_TRUE(page.contains(QStringLiteral("body{background:#000;margin:0}")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("display:inline-block"))) << page.toStdString();
    EXPECT_TRUE(
        page.contains(QString::fromUtf8("<i style=color:#0000ff;background:#ff0000>\u259F</i>"
                                        "<i style=color:#00ff00;background:#ff0000>"
                                        "\u2590\u2590</i>\n")))
        << page.toStdString();
}

// Characters of more than one byte stay whole; a picture without rows gives no rows.
TEST(Exporters, UnicodeRampsAndEmptyRenderings) {
    const QImage picture = testing::MakePicture(3, 2, {{1, 1, qRgb(0, 0, 0)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QString::fromUtf8("░█"); };
    const ColouredText blocks{RenderText(picture, hooks).value(), picture};
    EXPECT_EQ(ResultBytes(blocks, Styled(OutputFormat::Ansi)),
              QByteArray("\x1b[38;2;0;0;0m\xE2\x96\x88\x1b[38;2;255;255;255m"
                         "\xE2\x96\x91\x1b[0m\n"));
    const QImage strip = testing::MakePicture(5, 1);
    const ColouredText empty{RenderText(strip, hooks).value(), strip};
    EXPECT_EQ(ResultBytes(empty, Styled(OutputFormat::Ansi)), QByteArray());
}

// A ramp's characters as seen are a cell each, with their marks and the spaces that fill them:
// each cell's colour is its own pixel's. " .e̊" as seen: red and black (sums 255 and 0, below
// the middle) are "e̊", white " "; " 一": white two spaces, black "一".
TEST(Exporters, CellsOfARampsCharactersAsSeenTakeTheirOwnColours) {
    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    const struct {
        const char* ramp;
        QImage picture;
        const char* ansi;
    } rows[] = {
        {" .e\u030A", testing::MakePicture(4, 2, {{1, 1, red}, {3, 1, black}}),
         "\x1b[38;2;255;0;0me\u030A\x1b[38;2;255;255;255m \x1b[38;2;0;0;0me\u030A\x1b[0m\n"},
        {" \u4E00", testing::MakePicture(3, 2, {{2, 1, black}}),
         "\x1b[38;2;255;255;255m  \x1b[38;2;0;0;0m\u4E00\x1b[0m\n"},
    };
    for (const auto& row : rows) {
        RenderHooks hooks;
        const QString ramp = QString::fromUtf8(row.ramp);
        hooks.ramp = [ramp] { return ramp; };
        hooks.layout = RampLayout::AsSeen;
        const ColouredText art{RenderText(row.picture, hooks).value(), row.picture, QImage(),
                               RampLayout::AsSeen};
        EXPECT_EQ(ResultBytes(art, Styled(OutputFormat::Ansi)), QByteArray(row.ansi)) << row.ramp;
    }
}

// Results are handed over a few rows at a time: a large rendering comes in many pieces, none much
// larger than the 64 KB a piece collects plus one row, which together are the whole result.
TEST(Exporters, ColouredResultsComeInPiecesOfAFewRows) {
    QImage picture(1001, 301, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y, x ^ y));
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" .:+H#W@"); };
    const ColouredText art{RenderText(picture, hooks).value(), picture};
    for (const OutputFormat format : {OutputFormat::Html, OutputFormat::Ansi}) {
        QList<qsizetype> sizes;
        QByteArray whole;
        WriteResultInPieces(art, Styled(format), QStringLiteral("p"),
                            [&](const char* data, qsizetype size) {
                                sizes << size;
                                whole.append(data, size);
                            });
        // A row of 1000 characters in 1000 colours takes at most about 40 bytes each.
        EXPECT_GT(sizes.size(), 10);
        for (const qsizetype size : sizes) EXPECT_LE(size, 64 * 1024 + 1000 * 40);
        EXPECT_TRUE(whole.endsWith(format == OutputFormat::Html ? "</html>\n" : "\x1b[0m\n"));
        // Every one of the 300 rows, whole.
        EXPECT_EQ(whole.count(format == OutputFormat::Html ? "</i>\n" : "\x1b[0m\n"), 300);
    }
}

}  // namespace
}  // namespace glyphcaster
