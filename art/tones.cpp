// A picture's tones: the user's adjustments, and the ways' own fit of tones to their ink.
#include "art/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "art/cells.h"
#include "art/symbols.h"
#include "common/taskpool.h"

namespace glyphcaster {

namespace {
// A picture of this many pixels is read in parts, a helper's thread taking some where it can: the
// passes over a large photo would cost a run a tenth of its time on one thread.
constexpr qint64 kPixelsInParts = 1'000'000;
constexpr int kParts = 8;

// Runs work(part, firstRow, endRow) over the picture's rows: in parts on the calling thread and the
// helpers' for a large picture, else at once.
void ForRowsOf(const QImage& picture, TaskPool* helpers,
               const std::function<void(int part, int firstRow, int endRow)>& work) {
    const int height = picture.height();
    if (!helpers || qint64(picture.width()) * height < kPixelsInParts || height < kParts) {
        work(0, 0, height);
        return;
    }
    RunForEach(*helpers, kParts,
               [&](int part) { work(part, height * part / kParts, height * (part + 1) / kParts); });
}
}  // namespace

SumHistogram SumHistogram::Of(const QImage& rgb, TaskPool* helpers) {
    // Neighbouring pixels of a photo mostly share their sum: counted in four tallies by turns,
    // so that a count seldom waits for the one just made (a fifth less time than one tally).
    using Tallies = std::array<std::array<std::uint32_t, kChannelSums>, 4>;
    std::vector<Tallies> parts(kParts);
    const int width = rgb.width();
    ForRowsOf(rgb, helpers, [&](int part, int firstRow, int endRow) {
        Tallies& tallies = parts[std::size_t(part)];
        for (int y = firstRow; y < endRow; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                ++tallies[0][std::size_t(SumOf(line[x]))];
                ++tallies[1][std::size_t(SumOf(line[x + 1]))];
                ++tallies[2][std::size_t(SumOf(line[x + 2]))];
                ++tallies[3][std::size_t(SumOf(line[x + 3]))];
            }
            for (; x < width; ++x) ++tallies[0][std::size_t(SumOf(line[x]))];
        }
    });
    SumHistogram histogram;
    for (const Tallies& tallies : parts)
        for (const auto& tally : tallies)
            for (int sum = 0; sum < kChannelSums; ++sum)
                histogram.counts[std::size_t(sum)] += tally[std::size_t(sum)];
    histogram.pixels = double(width) * rgb.height();
    return histogram;
}

int SumHistogram::SumPast(std::size_t count, bool fromLightest) const {
    auto sumAt = [fromLightest](int rank) { return fromLightest ? kChannelSums - 1 - rank : rank; };
    int rank = 0;
    for (std::size_t seen = 0;
         rank < kChannelSums - 1 && (seen += counts[std::size_t(sumAt(rank))]) <= count;)
        ++rank;
    return sumAt(rank);
}

std::optional<int> WholeNumberNamed(QStringView text, int lowest, int highest) {
    bool whole = false;
    const int value = text.trimmed().toInt(&whole);
    if (!whole || value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<double> GammaNamed(QStringView text) {
    bool number = false;
    const double gamma = text.trimmed().toDouble(&number);
    // NaN fails both comparisons.
    if (!number || !(gamma >= kLeastGamma && gamma <= kMostGamma)) return std::nullopt;
    return gamma;
}

std::optional<LevelsChoice> LevelsNamed(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return LevelsChoice{true, 0, 255};
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0) return std::nullopt;
    const std::optional<int> black =
        WholeNumberNamed(trimmed.left(colon), kLeastBlackPoint, kMostBlackPoint);
    const std::optional<int> white =
        WholeNumberNamed(trimmed.mid(colon + 1), kLeastWhitePoint, kMostWhitePoint);
    if (!black || !white || *black >= *white) return std::nullopt;
    return LevelsChoice{false, *black, *white};
}

QString LevelsText(const Adjustments& adjustments) {
    if (adjustments.autoLevels) return QStringLiteral("auto");
    return QStringLiteral("%1:%2").arg(adjustments.black).arg(adjustments.white);
}

namespace {
using ToneTable = std::array<std::uint8_t, 256>;

double WithinAByte(double value) {
    return std::clamp(value, 0.0, 255.0);
}

// The black and white points auto levels take from the picture's channel sums, as channel
// values: a third of the sum past the share at each end. A picture of nearly one tone keeps its
// tones.
std::pair<double, double> AutoLevelsOf(const QImage& rgb, TaskPool* helpers) {
    const SumHistogram histogram = SumHistogram::Of(rgb, helpers);
    const std::size_t count = histogram.CountOf(kAutoLevelsShare);
    const int black = histogram.SumPast(count, false), white = histogram.SumPast(count, true);
    if (Brightness(white) - Brightness(black) < kLeastSpanOfTones) return {0.0, 255.0};
    return {black / 3.0, white / 3.0};
}

ToneTable ToneTableOf(const Adjustments& adjustments, const QImage& rgb, TaskPool* helpers) {
    const auto [black, white] =
        adjustments.autoLevels ? AutoLevelsOf(rgb, helpers)
                               : std::pair<double, double>(adjustments.black, adjustments.white);
    const double spread = std::exp2(adjustments.contrast / 25.0);
    const double shift = 255.0 * adjustments.brightness / 100.0;
    ToneTable table{};
    for (int value = 0; value < 256; ++value) {
        double v = WithinAByte((value - black) / (white - black) * 255.0);
        if (adjustments.gamma != 1.0) v = 255.0 * std::pow(v / 255.0, 1.0 / adjustments.gamma);
        v = WithinAByte(127.5 + (v - 127.5) * spread);
        v = WithinAByte(v + shift);
        table[std::size_t(value)] = std::uint8_t(std::lround(v));
    }
    return table;
}
}  // namespace

namespace {
// Writes the picture's pixels through the table into `into`, laid out as the picture is (the
// picture's own pixels for an adjustment in place).
void WriteAdjusted(const QImage& rgb, const ToneTable& table, uchar* into, TaskPool* helpers) {
    const int width = rgb.width();
    const qsizetype rowBytes = rgb.bytesPerLine();
    ForRowsOf(rgb, helpers, [&](int, int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(into + y * rowBytes);
            for (int x = 0; x < width; ++x) {
                const QRgb was = from[x];
                to[x] = (was & 0xFF000000u) | (QRgb(table[qRed(was)]) << 16) |
                        (QRgb(table[qGreen(was)]) << 8) | QRgb(table[qBlue(was)]);
            }
        }
    });
}

bool IsRgb(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
}
}  // namespace

bool AdjustTones(QImage& picture, const Adjustments& adjustments, TaskPool* helpers) {
    if (adjustments.IsDefault() || picture.isNull()) return true;
    if (!IsRgb(picture)) picture = cells::Rgb(picture);
    // Its rows are written from several threads: the picture is made its own first.
    uchar* const bits = picture.bits();
    if (!bits) return false;
    WriteAdjusted(picture, ToneTableOf(adjustments, picture, helpers), bits, helpers);
    return true;
}

QImage AdjustedTones(const QImage& picture, const Adjustments& adjustments, TaskPool* helpers) {
    if (adjustments.IsDefault() || picture.isNull()) return picture;
    const QImage rgb = cells::Rgb(picture);
    QImage adjusted(rgb.size(), rgb.format());
    if (rgb.isNull() || adjusted.isNull()) return QImage();
    WriteAdjusted(rgb, ToneTableOf(adjustments, rgb, helpers), adjusted.bits(), helpers);
    return adjusted;
}

InkTable InkTable::Plain(bool lightInk) {
    InkTable table;
    for (int sum = 0; sum < kSums; ++sum) {
        const float light = Brightness(sum);
        table.ink_[std::size_t(sum)] = lightInk ? light : 1.0f - light;
    }
    return table;
}

InkTable InkTable::Fitted(const QImage& rgb, bool lightInk, ToneFit fit) {
    InkTable table = Plain(lightInk);
    const Levels levels = lightInk ? fit.onDark : fit.onPaper;
    if (levels.paperShare <= 0 && levels.fullShare <= 0 && levels.inkedShare <= 0) return table;
    const SumHistogram histogram = SumHistogram::Of(rgb);
    // Least ink is the light end for dark ink, the dark end for light ink.
    const float from = table[histogram.SumPast(histogram.CountOf(levels.paperShare), !lightInk)];
    const float to = table[histogram.SumPast(histogram.CountOf(levels.fullShare), lightInk)];
    if (to - from < kLeastSpanOfTones) return table;
    float middle = 0.5f;  // of the stretched range, where half ink is
    if (levels.inkedShare > 0) {
        const float at =
            table[histogram.SumPast(histogram.CountOf(1.0 - levels.inkedShare), !lightInk)];
        middle = std::clamp((at - from) / (to - from), 0.25f, 0.5f);
    }
    for (float& ink : table.ink_) {
        const float stretched = std::clamp((ink - from) / (to - from), 0.0f, 1.0f);
        ink = stretched <= middle ? 0.5f * stretched / middle
                                  : 0.5f + 0.5f * (stretched - middle) / (1.0f - middle);
    }
    return table;
}

InkTable InkTable::For(const QImage& rgb, const DrawingStyle& style) {
    if (style.userTones) return Plain(style.lightInk);
    return Fitted(rgb, style.lightInk, FactsOf(style.symbols).fit);
}

}  // namespace glyphcaster
