#pragma once

// A picture's tones, in one place: the user's adjustments (levels, gamma, contrast, brightness),
// made to the picture before any way of drawing reads it, and the fit of tones to ink that the
// ways drawn in one colour make by themselves where the user adjusted nothing.
#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

#include "art/drawingstyle.h"

namespace glyphcaster {

class TaskPool;

// The channel sum R + G + B of a pixel, 0 to 765: every way of drawing takes a pixel's tone from
// it alone.
inline constexpr int kChannelSums = 766;
inline int SumOf(QRgb rgb) {
    return qRed(rgb) + qGreen(rgb) + qBlue(rgb);
}

// The brightness of a pixel whose channels sum to `sum` (R + G + B; a failed read counts as
// white, 765): sum / 765, the quotient rounded to single precision.
inline float Brightness(int sum) {
    return static_cast<float>(sum) / 765.0f;
}

// How many pixels of a picture have each channel sum.
struct SumHistogram {
    std::array<std::size_t, kChannelSums> counts{};
    double pixels = 0;

    // The picture's histogram; a large picture's read by helpers' threads too, where they have
    // one free.
    static SumHistogram Of(const QImage& rgb, TaskPool* helpers = nullptr);
    // The pixels that make this share of the picture, rounded down.
    std::size_t CountOf(double share) const { return std::size_t(pixels * share); }
    // The first sum, counted from the darkest end (or the lightest), at which more than `count`
    // pixels have been passed: the sums beyond it at that end hold at most `count` pixels.
    int SumPast(std::size_t count, bool fromLightest) const;
};

// Two tones this close (as shares of white) are one tone: a picture of nearly one tone is never
// stretched, which would make its noise its subject.
inline constexpr float kLeastSpanOfTones = 0.05f;

// --- The user's adjustments ---

// Each adjustment's range, in the dialog, the command line and its help alike.
inline constexpr int kLeastBrightness = -100, kMostBrightness = 100;
inline constexpr int kLeastContrast = -100, kMostContrast = 100;
inline constexpr double kLeastGamma = 0.2, kMostGamma = 5.0;
inline constexpr int kLeastBlackPoint = 0, kMostBlackPoint = 254;
inline constexpr int kLeastWhitePoint = 1, kMostWhitePoint = 255;
// Auto levels take this share of the picture's pixels at each end as black and as white.
inline constexpr double kAutoLevelsShare = 0.005;

// The user's adjustments of the picture's tones, made in this order, each channel alike (so
// colours keep their hue): levels (black and white points, or auto levels: the picture's own
// darkest and lightest half percent by channel sum), gamma, contrast, brightness. Each step
// works on the value the step before left, kept within 0 to 255; the result is rounded once.
// At the defaults nothing is changed at all.
struct Adjustments {
    int brightness = 0;  // 255 x brightness / 100 added
    int contrast = 0;    // the spread around mid-grey (127.5) times 2^(contrast / 25)
    double gamma = 1.0;  // v = 255 x (v / 255)^(1 / gamma): above 1 lightens the mid-tones
    bool autoLevels = false;
    int black = 0;    // levels: black and darker become 0, white and lighter 255,
    int white = 255;  // the values between spread evenly (black < white)

    bool IsDefault() const { return *this == Adjustments(); }
    bool operator==(const Adjustments&) const = default;
};

// The words of the levels: "BLACK:WHITE" (whole numbers in their ranges, black below white) or
// "auto"; nothing for any other text. The black and white of auto are the defaults.
struct LevelsChoice {
    bool automatic = false;
    int black = 0;
    int white = 255;
    bool operator==(const LevelsChoice&) const = default;
};
std::optional<LevelsChoice> LevelsNamed(QStringView text);
QString LevelsText(const Adjustments& adjustments);
// A gamma in its range, or nothing (not a number, NaN, out of range).
std::optional<double> GammaNamed(QStringView text);
// A whole number from lowest to highest, or nothing.
std::optional<int> WholeNumberNamed(QStringView text, int lowest, int highest);

// Adjusts the picture in place (made 32-bit RGB first where it is not), a large one with the
// helpers' threads too where they have one free. At the defaults it is left as it is, not even
// read. False when the memory ran out (a picture shared, or of another format, is copied).
bool AdjustTones(QImage& picture, const Adjustments& adjustments, TaskPool* helpers = nullptr);
// The picture adjusted into a picture of its own, in one pass (the picture itself at the
// defaults); a null picture when the memory ran out.
QImage AdjustedTones(const QImage& picture, const Adjustments& adjustments,
                     TaskPool* helpers = nullptr);

// --- The ways' own fit of tones to their ink ---

// The ink of each channel sum, for one picture: a table, so that no picture is ever held as
// ink as well (a large photo's floats would take four times its pixels' room).
class InkTable {
public:
    static constexpr int kSums = kChannelSums;
    // How dark the sum is (0 white, 1 black), or with lightInk how light.
    static InkTable Plain(bool lightInk);
    // The plain ink fitted to the picture's own tones (ToneFit): its paper share of pixels of
    // least ink get none, its fit.fullShare of most ink full ink, the ink between stretched
    // evenly. A picture of nearly one tone, or a fit of zero shares, is left as it is.
    static InkTable Fitted(const QImage& rgb, bool lightInk, ToneFit fit);
    // The ink a drawing in this style takes: its way's own fit, unless the user adjusted the
    // picture's tones (style.userTones), whose tones are then the art's as they are.
    static InkTable For(const QImage& rgb, const DrawingStyle& style);

    float operator[](int sum) const { return ink_[std::size_t(sum)]; }
    float Of(QRgb rgb) const { return ink_[std::size_t(SumOf(rgb))]; }

private:
    std::array<float, kSums> ink_{};
};

}  // namespace glyphcaster
