// Tests of the picture's tones: the user's adjustments, worked out by hand pixel by pixel, and
// their place before the ways' own fit of tones to ink.
#include "art/tones.h"

#include <gtest/gtest.h>

#include "art/drawing.h"
#include "common/taskpool.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

using testing::Grey;

struct Rgb3 {
    int red, green, blue;
};

QRgb ColourOf(Rgb3 channels) {
    return qRgb(channels.red, channels.green, channels.blue);
}

std::string Text(QRgb colour) {
    return std::to_string(qRed(colour)) + "," + std::to_string(qGreen(colour)) + "," +
           std::to_string(qBlue(colour));
}

Adjustments Levels(int black, int white) {
    Adjustments adjustments;
    adjustments.black = black;
    adjustments.white = white;
    return adjustments;
}

// Each adjustment on the channels of one pixel, worked out from its rule: levels
// (v - black) / (white - black) x 255, gamma 255 x (v / 255)^(1 / gamma), contrast
// 127.5 + (v - 127.5) x 2^(contrast / 25), brightness v + 255 x brightness / 100, each step kept
// within 0 and 255, in that order, rounded once at the end (no row here rounds a half).
TEST(Adjustments, EachChannelAsItsRulesSayInTheirOrder) {
    auto with = [](auto change) {
        Adjustments adjustments;
        change(adjustments);
        return adjustments;
    };
    const struct {
        const char* what;
        Adjustments adjustments;
        Rgb3 pixel, adjusted;
    } rows[] = {
        {"defaults", {}, {12, 130, 250}, {12, 130, 250}},
        // + 51: 0 + 51, 100 + 51, 220 + 51 = 271 kept at 255.
        {"brightness 20",
         with([](Adjustments& a) { a.brightness = 20; }),
         {0, 100, 220},
         {51, 151, 255}},
        {"brightness -100",
         with([](Adjustments& a) { a.brightness = -100; }),
         {0, 128, 255},
         {0, 0, 0}},
        // x 0.5: 127.5 - 63.75 = 63.75, 127.5 - 13.75 = 113.75, 127.5 + 63.75 = 191.25.
        {"contrast -25",
         with([](Adjustments& a) { a.contrast = -25; }),
         {0, 100, 255},
         {64, 114, 191}},
        // x 2^0.4 = 1.3195: 127.5 - 168.2 below 0, 127.5 - 36.29 = 91.21, 127.5 + 95.66 = 223.16.
        {"contrast 10", with([](Adjustments& a) { a.contrast = 10; }), {0, 100, 200}, {0, 91, 223}},
        // x 16: all but the greys next to the middle go to black or white.
        {"contrast 100",
         with([](Adjustments& a) { a.contrast = 100; }),
         {0, 100, 200},
         {0, 0, 255}},
        // 255 x sqrt(64 / 255) = 127.75; black and white stay.
        {"gamma 2", with([](Adjustments& a) { a.gamma = 2; }), {0, 64, 255}, {0, 128, 255}},
        // The extremes: 255 x (1 / 255)^0.2 = 84.18, 255 x (128 / 255)^0.2 = 222.16;
        // 255 x (128 / 255)^5 = 8.13, 255 x (254 / 255)^5 = 250.04.
        {"gamma 5", with([](Adjustments& a) { a.gamma = 5; }), {0, 1, 128}, {0, 84, 222}},
        {"gamma 0.2", with([](Adjustments& a) { a.gamma = 0.2; }), {128, 254, 255}, {8, 250, 255}},
        // (110 - 50) / 150 x 255 = 102; below black and above white the ends.
        {"levels 50:200", Levels(50, 200), {40, 110, 210}, {0, 102, 255}},
        // Levels before gamma: 64 / 127 x 255 = 128.5, then 255 x sqrt(128.5 / 255) = 181.02
        // (gamma first would give 127.75, then 255 x 127.75 / 127, kept at 255).
        {"levels 0:127, gamma 2",
         with([](Adjustments& a) {
             a.white = 127;
             a.gamma = 2;
         }),
         {64, 10, 200},
         {181, 72, 255}},
        // Contrast before brightness: 60 becomes 127.5 - 135 (kept at 0), then + 102 = 102
        // (brightness first would give 162, then 196.5).
        {"contrast 25, brightness 40",
         with([](Adjustments& a) {
             a.contrast = 25;
             a.brightness = 40;
         }),
         {60, 150, 0},
         {102, 255, 102}},
        // All four: 30 -> 10 / 210 x 255 = 12.14 -> 255 x (12.14 / 255)^(2/3) = 33.51 ->
        // 127.5 - 93.99 x 2^-0.4 = 56.26 -> + 12.75 = 69.01.
        {"all four",
         with([](Adjustments& a) {
             a.black = 20;
             a.white = 230;
             a.gamma = 1.5;
             a.contrast = -10;
             a.brightness = 5;
         }),
         {30, 128, 220},
         {69, 168, 231}},
    };
    for (const auto& row : rows) {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.fill(ColourOf(row.pixel));
        // Into a picture of its own, the picture left as it was; and in place.
        const QImage adjusted = AdjustedTones(picture, row.adjustments);
        EXPECT_EQ(Text(adjusted.pixel(1, 0)), Text(ColourOf(row.adjusted))) << row.what;
        EXPECT_EQ(Text(picture.pixel(1, 0)), Text(ColourOf(row.pixel))) << row.what;
        EXPECT_TRUE(AdjustTones(picture, row.adjustments));
        EXPECT_EQ(Text(picture.pixel(1, 0)), Text(ColourOf(row.adjusted))) << row.what;
    }
}

// At the defaults the picture is not even read: it keeps sharing its pixels, never copied.
TEST(Adjustments, TheDefaultsLeaveThePictureUntouched) {
    const QImage picture = testing::SmallPicture().convertToFormat(QImage::Format_RGB32);
    QImage adjusted = picture;
    AdjustTones(adjusted, Adjustments());
    EXPECT_EQ(adjusted.constBits(), picture.constBits());
    EXPECT_EQ(AdjustedTones(picture, Adjustments()).constBits(), picture.constBits());
    EXPECT_TRUE(Adjustments().IsDefault());
    Adjustments gamma;
    gamma.gamma = 1.01;
    EXPECT_FALSE(gamma.IsDefault());
}

// Auto levels take the picture's own darkest and lightest half percent as black and white, the
// same points for every channel. 200 pixels (one is the half percent): one black, one white,
// 98 of grey 50, 99 of grey 200 and one of (110, 80, 170). From the dark end the one black
// pixel is passed, grey 50 is black; from the light end grey 200 is white; the colour becomes
// (60, 30, 120) / 150 x 255 = (102, 51, 204).
TEST(Adjustments, AutoLevelsStretchThePicturesOwnRangeAndKeepOneToneAsItIs) {
    QImage picture(200, 1, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x) picture.setPixel(x, 0, Grey(x < 98 ? 50 : 200));
    picture.setPixel(197, 0, qRgb(110, 80, 170));
    picture.setPixel(198, 0, Grey(0));
    picture.setPixel(199, 0, Grey(255));
    Adjustments automatic;
    automatic.autoLevels = true;
    AdjustTones(picture, automatic);
    EXPECT_EQ(Text(picture.pixel(0, 0)), Text(Grey(0)));
    EXPECT_EQ(Text(picture.pixel(100, 0)), Text(Grey(255)));
    EXPECT_EQ(Text(picture.pixel(197, 0)), Text(qRgb(102, 51, 204)));
    EXPECT_EQ(Text(picture.pixel(198, 0)), Text(Grey(0)));

    // A picture of one tone has no range to stretch: it stays, and what else is asked is made.
    QImage flat(4, 4, QImage::Format_RGB32);
    flat.fill(qRgb(100, 150, 200));
    AdjustTones(flat, automatic);
    EXPECT_EQ(Text(flat.pixel(3, 3)), Text(qRgb(100, 150, 200)));
    automatic.gamma = 2;  // 255 x sqrt(v / 255): 159.69, 195.58, 225.83
    AdjustTones(flat, automatic);
    EXPECT_EQ(Text(flat.pixel(3, 3)), Text(qRgb(160, 196, 226)));
}

// A large picture is read and adjusted in parts by the helpers' threads too: the same pixels as
// on one thread.
TEST(Adjustments, HelpersAdjustALargePictureAsOneThreadDoes) {
    QImage picture(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    Adjustments adjustments;
    adjustments.autoLevels = true;
    adjustments.gamma = 0.7;
    adjustments.contrast = 15;
    QImage alone = picture, helped = picture;
    AdjustTones(alone, adjustments);
    TaskPool helpers(2);
    AdjustTones(helped, adjustments, &helpers);
    EXPECT_TRUE(alone == helped);
    EXPECT_TRUE(AdjustedTones(picture, adjustments, &helpers) == alone);
    EXPECT_FALSE(alone == picture);
}

// The words of the levels and of gamma, as the settings and the command line take them.
TEST(Adjustments, LevelsAndGammaAreReadFromTheirWords) {
    const struct {
        const char* text;
        std::optional<LevelsChoice> levels;
    } levels[] = {
        {"auto", LevelsChoice{true, 0, 255}},
        {" Auto ", LevelsChoice{true, 0, 255}},
        {"0:255", LevelsChoice{false, 0, 255}},
        {"20:230", LevelsChoice{false, 20, 230}},
        {"254:255", LevelsChoice{false, 254, 255}},
        {"100:100", std::nullopt},
        {"200:100", std::nullopt},
        {"-1:100", std::nullopt},
        {"0:256", std::nullopt},
        {"10:20:30", std::nullopt},
        {"10", std::nullopt},
        {"a:b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : levels) {
        const std::optional<LevelsChoice> read = LevelsNamed(QString::fromLatin1(row.text));
        ASSERT_EQ(read.has_value(), row.levels.has_value()) << row.text;
        if (!read) continue;
        EXPECT_EQ(read->automatic, row.levels->automatic) << row.text;
        EXPECT_EQ(read->black, row.levels->black) << row.text;
        EXPECT_EQ(read->white, row.levels->white) << row.text;
    }
    EXPECT_EQ(GammaNamed(u"0.2"), 0.2);
    EXPECT_EQ(GammaNamed(u" 5 "), 5.0);
    EXPECT_EQ(GammaNamed(u"1.5"), 1.5);
    for (const char16_t* bad : {u"0.19", u"5.01", u"nan", u"inf", u"-1", u"x", u""})
        EXPECT_FALSE(GammaNamed(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

// Where the user adjusted the tones, the ways drawn in one colour take them as they are: braille
// of dark greys, which its own fit would leave its lightest fifth as paper, raises every dot of
// the picture's tones as they stand (grey 70 is more ink than not).
TEST(Adjustments, TheUsersTonesTakeThePlaceOfTheWaysOwnFit) {
    QImage picture(8, 4, QImage::Format_RGB32);
    const int greys[4] = {10, 30, 50, 70};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) picture.setPixel(x, y, Grey(greys[x / 2]));
    DrawingStyle style;
    style.symbols = Symbols::Braille;
    style.dither = Dither::None;
    const InkTable fitted = InkTable::For(picture, style);
    EXPECT_FLOAT_EQ(fitted.Of(Grey(70)), 0.0f) << "the way's own fit";
    style.userTones = true;
    const InkTable plain = InkTable::For(picture, style);
    for (const int sum : {0, 210, 500, 765}) EXPECT_FLOAT_EQ(plain[sum], 1.0f - sum / 765.0f);
    RenderHooks hooks;
    EXPECT_EQ(QString::fromUtf8(DrawArt(picture, style, hooks)->text),
              QStringLiteral("\u28FF\u28FF\u28FF\u28FF\r\n\r\n"));
}

}  // namespace
}  // namespace glyphcaster
