// Tests of the renderer: the ramp's rule, rows and columns, Unicode ramps, cancelling.
#include <gtest/gtest.h>

#include <QSemaphore>

#include <QStringList>

#include "art/renderer.h"
#include "common/failure.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

using testing::Grey;
using testing::MakePicture;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

// The second thread large pictures are drawn with.
TaskPool& Helpers() {
    static TaskPool helpers(1);
    return helpers;
}

QByteArray Render(const QImage& picture, const QString& ramp) {
    RenderHooks hooks;
    hooks.ramp = [ramp] { return ramp; };
    hooks.helpers = &Helpers();
    return RenderText(picture, hooks).value();
}

TEST(Brightness, SumsTheChannelsOverThreeTimes255) {
    EXPECT_EQ(Brightness(765), 1.0f);
    EXPECT_EQ(Brightness(0), 0.0f);
    EXPECT_EQ(Brightness(384), 384.0f / 765.0f);
    EXPECT_EQ(RgbOf(kFailedRead), 0x00FFFFFF);
    EXPECT_EQ(RgbOf(0x7F332211), 0x00332211);
    EXPECT_EQ(PixelValueOf(qRgb(0x11, 0x22, 0x33)), 0x00332211);
}

// The worked table for the ramp " .:+H#W@": black "@", grey 128 "H", grey 200 ":", white " ".
// Row 0 and column 0 are red and must never be sampled.
TEST(RenderText, FollowsTheRampTable) {
    QImage picture = MakePicture(
        5, 2, {{1, 1, kBlack}, {2, 1, Grey(128)}, {3, 1, Grey(200)}, {4, 1, qRgb(255, 255, 255)}});
    for (int x = 0; x < 5; ++x) picture.setPixel(x, 0, kRed);
    picture.setPixel(0, 1, kRed);
    EXPECT_EQ(Render(picture, QStringLiteral(" .:+H#W@")), QByteArray("@H: \r\n\r\n"));
}

TEST(RenderText, SmallPictureShapes) {
    const struct {
        const char* what;
        QImage picture;
        const char* ramp;
        QByteArray expected;
    } cases[] = {
        {"1 pixel high: no rows", MakePicture(4, 1, {{1, 0, kBlack}}), " #", "\r\n"},
        {"1 pixel wide: empty rows", MakePicture(1, 3, {{0, 1, kBlack}}), " #", "\r\n\r\n\r\n"},
        {"3 x 3: pixels (1,1) (2,1) (1,2) (2,2)",
         MakePicture(3, 3, {{1, 1, kBlack}, {2, 2, Grey(128)}, {0, 0, kBlack}, {0, 2, kBlack}}),
         " .:+H#W@", "@ \r\n H\r\n\r\n"},
        {"one-character ramp", MakePicture(3, 3, {{1, 1, kBlack}}), "X", "XX\r\nXX\r\n\r\n"},
        {"two-character ramp: all but white is dark",
         MakePicture(3, 2, {{1, 1, qRgb(255, 255, 254)}}), " #", "# \r\n\r\n"},
        {"1 x 1", MakePicture(1, 1), " #", "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render(c.picture, QString::fromUtf8(c.ramp)), c.expected) << c.what;
}

TEST(RenderText, UnicodeRampGivesUtf8) {
    const QImage picture = MakePicture(5, 2, {{1, 1, kBlack}, {2, 1, Grey(128)}, {3, 1, Grey(60)}});
    // L = 4: black k = 4 "█"; grey 128 (b = 0.50196) k = 4 - 1 = 3 "▓"; grey 60 (b = 0.2353) k = 4
    // "█"; white k = 1 "░".
    EXPECT_EQ(Render(picture, QString::fromUtf8("░▒▓█")), QByteArray("█▓█░\r\n\r\n"));
    // Characters beyond the Basic Multilingual Plane count as one each (two UTF-16 units): with
    // "🌕🌗🌑" (L = 3) black is k = 3 "🌑", grey 128 k = 3 - floor(0.50196 x 2) = 2 "🌗", white "🌕".
    EXPECT_EQ(Render(picture, QString::fromUtf8("🌕🌗🌑")),
              QString::fromUtf8("🌑🌗🌑🌕\r\n\r\n").toUtf8());
}

// For the four offered ramps, single precision gives the character that exact arithmetic
// gives: k = L - floor(sum * (L - 1) / 765), for every sum from 0 to 765.
TEST(RenderText, OfferedRampsMatchExactArithmeticForEverySum) {
    QImage picture(767, 2, QImage::Format_RGB32);
    for (int sum = 0; sum <= 765; ++sum) {
        const int red = qMin(sum, 255);
        const int green = qMin(sum - red, 255);
        picture.setPixel(sum + 1, 1, qRgb(red, green, sum - red - green));
    }
    for (const char* ramp : {" .:+H#W@", "   ...:+H#W@", " #", "   #"}) {
        const QByteArray text = Render(picture, QString::fromLatin1(ramp));
        const int length = static_cast<int>(qstrlen(ramp));
        ASSERT_EQ(text.size(), 766 + 4);
        for (int sum = 0; sum <= 765; ++sum) {
            const int k = length - (sum * (length - 1)) / 765;
            ASSERT_EQ(text.at(sum), ramp[k - 1]) << ramp << " sum " << sum;
        }
    }
}

TEST(RenderText, ReadsTheRampAgainForEveryRow) {
    const QImage picture = MakePicture(3, 4,
                                       {{1, 1, kBlack},
                                        {2, 1, kBlack},
                                        {1, 2, kBlack},
                                        {2, 2, kBlack},
                                        {1, 3, kBlack},
                                        {2, 3, kBlack}});
    QStringList ramps = {"X", "Y", ""};  // the third row finds the box emptied and keeps "Y"
    RenderHooks hooks;
    hooks.ramp = [&ramps] { return ramps.size() > 1 ? ramps.takeFirst() : ramps.first(); };
    QList<int> rowsDone;
    hooks.rowDone = [&rowsDone](int done, int total) {
        EXPECT_EQ(total, 3);
        rowsDone << done;
    };
    EXPECT_EQ(RenderText(picture, hooks).value(), QByteArray("XX\r\nYY\r\nYY\r\n\r\n"));
    EXPECT_EQ(rowsDone, QList<int>({1, 2, 3}));
}

TEST(RenderText, AnEmptyRampFailsOnceInsteadOfRenderingBlankRows) {
    RenderHooks hooks;
    hooks.ramp = [] { return QString(); };
    EXPECT_THROW(RenderText(MakePicture(3, 3), hooks), Failure);
}

TEST(RenderText, StopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" #"); };
    hooks.cancel = &cancel;
    EXPECT_EQ(RenderText(MakePicture(3, 3), hooks), std::nullopt);
}

// A large picture is drawn by two threads in bands of rows; every character is still the one the
// rule gives: k = L - floor(sum * (L - 1) / 765) for the pixel's sum, row after row.
QImage LargeGradient(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sum = (x * 7 + y * 13) % 766;
            const int red = qMin(sum, 255), green = qMin(sum - red, 255);
            picture.setPixel(x, y, qRgb(red, green, sum - red - green));
        }
    return picture;
}

TEST(RenderText, ALargePictureDrawnInBandsFollowsTheRuleEverywhere) {
    const int width = 1201, height = 1001;
    const QByteArray text = Render(LargeGradient(width, height), QStringLiteral("   ...:+H#W@"));
    const char ramp[] = "   ...:+H#W@";
    ASSERT_EQ(text.size(), qint64(height - 1) * (width - 1 + 2) + 2);
    for (int y = 1; y < height; ++y) {
        const char* row = text.constData() + qint64(y - 1) * (width + 1);
        for (int x = 1; x < width; ++x) {
            const int sum = (x * 7 + y * 13) % 766;
            ASSERT_EQ(row[x - 1], ramp[12 - (sum * 11) / 765 - 1]) << x << "," << y;
        }
        ASSERT_EQ(QByteArray(row + width - 1, 2), QByteArray("\r\n")) << y;
    }
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
}

// A ramp changed while a large picture is drawn: from one-byte characters to wider ones the
// drawing goes on in order, so each row is drawn with one ramp, and once the new ramp is used,
// it is used for every row after. Emptied, the box keeps the ramp drawn with before.
TEST(RenderText, ALargePictureFollowsRampChangesInOrder) {
    const QImage picture = MakePicture(1101, 1001);
    std::atomic<int> reads{0};
    RenderHooks hooks;
    hooks.helpers = &Helpers();
    hooks.ramp = [&reads] {
        return ++reads <= 10 ? QStringLiteral("X ") : QString::fromUtf8("█ ");
    };
    const QList<QByteArray> rows = RenderText(picture, hooks).value().split('\n');
    ASSERT_EQ(rows.size(), 1000 + 2);
    const QByteArray oldRow = QByteArray(1100, 'X') + '\r';
    const QByteArray newRow = QString(1100, QChar(0x2588)).toUtf8() + '\r';
    EXPECT_EQ(rows.first(), oldRow);
    bool changed = false;
    for (int i = 0; i < 1000; ++i) {
        if (rows.at(i) == newRow) changed = true;
        EXPECT_EQ(rows.at(i), changed ? newRow : oldRow) << "row " << i;
    }
    EXPECT_TRUE(changed);

    reads = 0;
    hooks.ramp = [&reads] { return ++reads <= 3 ? QStringLiteral("X ") : QString(); };
    EXPECT_EQ(RenderText(picture, hooks).value(),
              oldRow.chopped(1).append("\r\n").repeated(1000) + "\r\n");
}

// With no helper thread free (the pool's one thread held by a gate), a large picture is drawn by
// the calling thread alone, every row by the rule, without waiting for the pool; the helper
// queued meanwhile is taken back and never runs once the drawing is over.
TEST(RenderText, ALargePictureIsDrawnAloneWhenNoHelperIsFree) {
    TaskPool busy(1);
    QSemaphore gate, holding;
    busy.Start([&] {
        holding.release();
        gate.acquire();
    });
    holding.acquire();
    std::atomic<int> reads{0};
    RenderHooks hooks;
    hooks.helpers = &busy;
    hooks.ramp = [&reads] {
        ++reads;
        return QStringLiteral("   ...:+H#W@");
    };
    const int width = 1201, height = 1001;
    const QByteArray text = RenderText(LargeGradient(width, height), hooks).value();
    const char ramp[] = "   ...:+H#W@";
    for (int y = 1; y < height; ++y) {
        const char* row = text.constData() + qint64(y - 1) * (width + 1);
        for (int x = 1; x < width; ++x) {
            const int sum = (x * 7 + y * 13) % 766;
            ASSERT_EQ(row[x - 1], ramp[12 - (sum * 11) / 765 - 1]) << x << "," << y;
        }
    }
    const int readsWhileDrawing = reads.load();
    gate.release();
    busy.WaitForDone();
    EXPECT_EQ(reads.load(), readsWhileDrawing) << "the helper ran after the drawing was over";
}

TEST(RenderText, ALargePictureStopsWhenCancelled) {
    std::atomic<bool> cancel{false};
    RenderHooks hooks;
    hooks.helpers = &Helpers();
    hooks.ramp = [] { return QStringLiteral(" #"); };
    hooks.rowDone = [&cancel](int done, int) {
        if (done > 100) cancel = true;
    };
    hooks.cancel = &cancel;
    EXPECT_EQ(RenderText(MakePicture(1101, 1001), hooks), std::nullopt);
}

TEST(ColouredText, EachCharacterTakesItsOwnPixelsColour) {
    const QImage picture =
        MakePicture(3, 3, {{1, 1, qRgb(0x11, 0x22, 0x33)}, {2, 2, qRgb(0x44, 0x55, 0x66)}});
    const ColouredText rendered{Render(picture, QStringLiteral(" #")), picture};
    EXPECT_EQ(rendered.rows(), 2);
    EXPECT_EQ(rendered.columns(), 2);
    EXPECT_EQ(rendered.ColourAt(0, 0), 0x00332211);
    EXPECT_EQ(rendered.ColourAt(1, 1), 0x00665544);
    EXPECT_EQ(rendered.ColourAt(0, 1), 0x00FFFFFF);
    EXPECT_EQ(rendered.ColourAt(0, 2), 0x00FFFFFF) << "past the last column reads as white";
}

// Cells shown on their colour take black ink on light cells and white ink on dark ones: each
// character is the ramp's for the amount of its ink's colour the cell asks for, so black and
// white cells stay blank rather than a dark cell turning grey under the densest character in
// white. With the ramp " .:+H#W@" (8 characters) and the first row and column skipped: black
// (dark, all its light 0) a space; grey 100 (luma 100, dark: white ink for its light 1 - 300/765,
// position 8 - floor(0.608 x 7) = 4) "+"; grey 200 (light: black ink for its dark, its
// brightness 600/765, 8 - floor(0.784 x 7) = 3) ":"; white a space. Without it, the ramp's rule:
// "@", "#", ":", " ".
TEST(DrawRamp, CellsOnTheirColourKeepDarkDarkAndLightLight) {
    const QImage picture = MakePicture(
        5, 2,
        {{1, 1, qRgb(0, 0, 0)}, {2, 1, Grey(100)}, {3, 1, Grey(200)}, {4, 1, qRgb(255, 255, 255)}});
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" .:+H#W@"); };
    DrawingStyle style;
    EXPECT_EQ(DrawRamp(picture, style, hooks)->text, QByteArray("@#: \r\n\r\n"));
    style.cellsOnTheirColour = true;
    EXPECT_EQ(DrawRamp(picture, style, hooks)->text, QByteArray(" +: \r\n\r\n"));
}

// The dithered ramp keeps the ramp's layout: the first row and column (black here) are never
// drawn, nor is their tone spread. The 3 x 3 picture's other four pixels, grey 153 (brightness
// 0.6), with " #" and Floyd and Steinberg: the first row left to right, 0.6 gives 1 (a space),
// sending -0.4 as 7, 5 and 1 thirteenths (no place behind); the next wants 0.3846: 0 ("#"), its
// error 3/8 behind and 5/8 under. The second row, right to left, owes -0.0096 and 0.2096: its
// right place wants 0.8096, a space, all its -0.1904 ahead; the left one 0.4: "#".
TEST(DrawRamp, DitheringDrawsTheSamePixelsAsTheRule) {
    QImage picture = MakePicture(3, 3);
    for (int i = 0; i < 3; ++i) {
        picture.setPixel(i, 0, kBlack);
        picture.setPixel(0, i, kBlack);
    }
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) picture.setPixel(x, y, Grey(153));
    RenderHooks hooks;
    hooks.ramp = [] { return QStringLiteral(" #"); };
    DrawingStyle style;
    style.dither = Dither::Diffusion;
    EXPECT_EQ(DrawRamp(picture, style, hooks)->text, QByteArray(" #\r\n# \r\n\r\n"));
}

}  // namespace
}  // namespace glyphcaster
