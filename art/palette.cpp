// Terminal palettes and the nearest of their colours in OKLab.
#include "art/palette.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace glyphcaster {

namespace {

struct Lab {
    float lightness, a, b;
};

float Linear(int channel) {
    const float value = float(channel) / 255.0f;
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

Lab LabOfLinear(float r, float g, float b) {
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Lab LabOf(QRgb colour) {
    return LabOfLinear(Linear(qRed(colour)), Linear(qGreen(colour)), Linear(qBlue(colour)));
}

// Below this colourfulness a colour reads as a grey, and is shown in one of the palette's greys
// (black and white among them): with 8 colours a mid grey is white, not the cyan nearer it.
constexpr float kGreyChroma = 0.02f;

float ChromaOf(const Lab& colour) {
    return std::hypot(colour.a, colour.b);
}

// Whether a palette colour may show a wanted one: any, but only greys for a grey.
bool MayShow(const Lab& wanted, const Lab& shown) {
    return ChromaOf(wanted) >= kGreyChroma || ChromaOf(shown) < kGreyChroma;
}

// How far apart two colours look: lightness, colourfulness (chroma) and hue; colourfulness lost
// counts twice, so hues survive the few colours of a small palette.
float Distance(const Lab& wanted, const Lab& shown) {
    const float lightness = wanted.lightness - shown.lightness;
    const float da = wanted.a - shown.a, db = wanted.b - shown.b;
    const float chroma = ChromaOf(wanted) - ChromaOf(shown);
    const float hue = std::max(0.0f, da * da + db * db - chroma * chroma);
    const float chromaWeight = chroma > 0 ? 2.0f : 1.0f;
    return lightness * lightness + chromaWeight * chroma * chroma + hue;
}

// xterm's 16 colours, in the order of their codes 30-37 then 90-97.
constexpr int kSixteen[16][3] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                 {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                 {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

const std::array<Lab, 256>& PaletteLab() {
    static const std::array<Lab, 256> table = [] {
        std::array<Lab, 256> labs{};
        for (int index = 0; index < 256; ++index)
            labs[std::size_t(index)] = LabOf(XtermColour(index));
        return labs;
    }();
    return table;
}

int NearestCubeLevel(int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level)
        if (std::abs(kCubeLevels[level] - value) < std::abs(kCubeLevels[best] - value))
            best = level;
    return best;
}

int NearestOf(const Lab& wanted, int first, int last) {
    const auto& labs = PaletteLab();
    int best = -1;
    float bestDistance = 0;
    for (int index = first; index <= last; ++index) {
        if (!MayShow(wanted, labs[std::size_t(index)])) continue;
        const float distance = Distance(wanted, labs[std::size_t(index)]);
        if (best < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

// Of the cube and the greys, only the neighbours of the nearest by value are looked at: the
// cube's levels next to each channel's and the greys next to the channels' mean; the nearest to
// the eye lies among them (so it did for 20,000 random colours), and a large picture's colours
// take no 240 comparisons each.
int NearestOfTwoFiftySix(QRgb colour, const Lab& wanted) {
    const auto& labs = PaletteLab();
    int best = -1;
    float bestDistance = 0;
    const auto consider = [&](int index) {
        if (!MayShow(wanted, labs[std::size_t(index)])) return;
        const float distance = Distance(wanted, labs[std::size_t(index)]);
        if (best < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    };
    const int r = NearestCubeLevel(qRed(colour)), g = NearestCubeLevel(qGreen(colour)),
              b = NearestCubeLevel(qBlue(colour));
    for (int dr = -1; dr <= 1; ++dr)
        for (int dg = -1; dg <= 1; ++dg)
            for (int db = -1; db <= 1; ++db) {
                const int cr = r + dr, cg = g + dg, cb = b + db;
                if (cr < 0 || cr > 5 || cg < 0 || cg > 5 || cb < 0 || cb > 5) continue;
                consider(16 + 36 * cr + 6 * cg + cb);
            }
    const int mean = (qRed(colour) + qGreen(colour) + qBlue(colour)) / 3;
    const int step = qBound(0, (mean - 8 + 5) / 10, 23);
    for (int grey = std::max(0, step - 3); grey <= std::min(23, step + 3); ++grey)
        consider(232 + grey);
    return best;
}

// The indices of a palette that may show a colour, for the nearest of them to be found.
template <typename Consider>
void ForEachCandidate(TerminalPalette palette, QRgb colour, const Consider& consider) {
    switch (palette) {
        case TerminalPalette::Eight:
            for (int index = 0; index < 8; ++index) consider(index);
            return;
        case TerminalPalette::Sixteen:
            for (int index = 0; index < 16; ++index) consider(index);
            return;
        case TerminalPalette::TwoFiftySix: {
            const int r = NearestCubeLevel(qRed(colour)), g = NearestCubeLevel(qGreen(colour)),
                      b = NearestCubeLevel(qBlue(colour));
            for (int cr = std::max(0, r - 1); cr <= std::min(5, r + 1); ++cr)
                for (int cg = std::max(0, g - 1); cg <= std::min(5, g + 1); ++cg)
                    for (int cb = std::max(0, b - 1); cb <= std::min(5, b + 1); ++cb)
                        consider(16 + 36 * cr + 6 * cg + cb);
            const int mean = (qRed(colour) + qGreen(colour) + qBlue(colour)) / 3;
            const int step = qBound(0, (mean - 8 + 5) / 10, 23);
            for (int grey = std::max(0, step - 3); grey <= std::min(23, step + 3); ++grey)
                consider(232 + grey);
            return;
        }
    }
}

// The few palette indices nearest a colour, nearest first.
constexpr int kPairCandidates = 4;
struct Candidates {
    std::array<int, kPairCandidates> index{};
    std::array<float, kPairCandidates> distance{};
    int count = 0;
};

Candidates NearestFew(TerminalPalette palette, QRgb colour) {
    const Lab wanted = LabOf(colour);
    const auto& labs = PaletteLab();
    Candidates found;
    ForEachCandidate(palette, colour, [&](int index) {
        const Lab& shown = labs[std::size_t(index)];
        if (!MayShow(wanted, shown)) return;
        const float distance = Distance(wanted, shown);
        int at = found.count < kPairCandidates ? found.count++ : kPairCandidates;
        if (at == kPairCandidates) {
            if (distance >= found.distance[kPairCandidates - 1]) return;
            at = kPairCandidates - 1;
        }
        while (at > 0 && found.distance[std::size_t(at - 1)] > distance) {
            found.index[std::size_t(at)] = found.index[std::size_t(at - 1)];
            found.distance[std::size_t(at)] = found.distance[std::size_t(at - 1)];
            --at;
        }
        found.index[std::size_t(at)] = index;
        found.distance[std::size_t(at)] = distance;
    });
    return found;
}

}  // namespace

PalettePair NearestPalettePair(TerminalPalette palette, QRgb ink, QRgb paper, float inkShare,
                               QRgb mean) {
    const float share = std::clamp(inkShare, 0.0f, 1.0f);
    const Candidates inks = NearestFew(palette, ink), papers = NearestFew(palette, paper);
    const Lab wantedMean = LabOf(mean);
    // The palette's colours in linear light.
    static const std::array<std::array<float, 3>, 256> linear = [] {
        std::array<std::array<float, 3>, 256> table{};
        for (int index = 0; index < 256; ++index) {
            const QRgb colour = XtermColour(index);
            table[std::size_t(index)] = {Linear(qRed(colour)), Linear(qGreen(colour)),
                                         Linear(qBlue(colour))};
        }
        return table;
    }();
    float best = -1;
    PalettePair pair{XtermColour(inks.index[0]), XtermColour(papers.index[0])};
    for (int i = 0; i < inks.count; ++i)
        for (int p = 0; p < papers.count; ++p) {
            const int a = inks.index[std::size_t(i)], b = papers.index[std::size_t(p)];
            // The eye mixes the two in linear light, by the share each covers.
            const auto mixed = [&](std::size_t channel) {
                return share * linear[std::size_t(a)][channel] +
                       (1 - share) * linear[std::size_t(b)][channel];
            };
            const Lab seen = LabOfLinear(mixed(0), mixed(1), mixed(2));
            const float cost = share * inks.distance[std::size_t(i)] +
                               (1 - share) * papers.distance[std::size_t(p)] +
                               Distance(wantedMean, seen);
            if (best < 0 || cost < best) {
                best = cost;
                pair = {XtermColour(a), XtermColour(b)};
            }
        }
    return pair;
}

int NearestPaletteIndex(TerminalPalette palette, QRgb colour) {
    // The last colours asked for: runs of art repeat a few colours many times.
    struct Remembered {
        QRgb colour = 0;
        int palette = -1;
        int index = 0;
    };
    thread_local std::array<Remembered, 1024> remembered{};
    const QRgb rgb = colour & 0xffffff;
    Remembered& slot = remembered[(rgb ^ (rgb >> 10) ^ (rgb >> 20)) & 1023];
    if (slot.palette == int(palette) && slot.colour == rgb) return slot.index;
    const Lab wanted = LabOf(rgb);
    int index = 0;
    switch (palette) {
        case TerminalPalette::Eight:
            index = NearestOf(wanted, 0, 7);
            break;
        case TerminalPalette::Sixteen:
            index = NearestOf(wanted, 0, 15);
            break;
        case TerminalPalette::TwoFiftySix:
            index = NearestOfTwoFiftySix(rgb, wanted);
            break;
    }
    slot = {rgb, int(palette), index};
    return index;
}

QRgb XtermColour(int index) {
    index = qBound(0, index, 255);
    if (index < 16) return qRgb(kSixteen[index][0], kSixteen[index][1], kSixteen[index][2]);
    if (index < 232) {
        const int i = index - 16;
        return qRgb(kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]);
    }
    const int grey = 8 + 10 * (index - 232);
    return qRgb(grey, grey, grey);
}

}  // namespace glyphcaster
