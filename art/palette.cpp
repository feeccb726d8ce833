// Terminal palettes and the nearest of their colours in OKLab.
#include "art/palette.h"

#include <QtGlobal>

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

Lab LabOf(QRgb colour) {
    const float r = Linear(qRed(colour)), g = Linear(qGreen(colour)), b = Linear(qBlue(colour));
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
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

}  // namespace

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
