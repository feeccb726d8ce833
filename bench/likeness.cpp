// The measures of likeness between a picture and art drawn as a viewer sees it.
#include "bench/likeness.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace glyphcaster::bench {

namespace {

// The values start at zero, and Blurred relies on this because it adds into fresh planes with +=.
Plane PlaneOf(int width, int height) {
    return Plane{width, height, std::vector<float>(std::size_t(width) * height, 0.0f)};
}

// The source pixels each new pixel along one axis averages, with the part of each it covers.
struct Taps {
    // Index of the first source pixel; weights[i] belongs to source pixel first + i.
    int first = 0;
    std::vector<float> weights;
};

// Target pixel t covers the source span [t x scale, (t + 1) x scale). Each touched source pixel is
// weighted by its covered length divided by scale, so a pixel's weights sum to 1. For 3 to 2
// (scale 1.5), t = 0 takes pixel 0 at 0.667 and pixel 1 at 0.333. For 2 to 4 (scale 0.5), t = 1
// covers [0.5, 1) and takes pixel 0 at weight 1.
std::vector<Taps> BoxTaps(int from, int to) {
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    const double scale = double(from) / to;
    for (int t = 0; t < to; ++t) {
        const double start = t * scale, end = (t + 1) * scale;
        Taps& tap = taps[std::size_t(t)];
        tap.first = int(std::floor(start));
        // The min keeps the last tap inside the source when rounding pushes end past from.
        const int last = std::min(from - 1, int(std::ceil(end)) - 1);
        for (int s = tap.first; s <= last; ++s)
            tap.weights.push_back(
                float((std::min(end, s + 1.0) - std::max(start, double(s))) / scale));
    }
    return taps;
}

// Separable: first a horizontal pass into a plane of the new width and old height, then a vertical
// pass over it.
Plane Resized(const Plane& in, QSize size) {
    const std::vector<Taps> across = BoxTaps(in.width, size.width());
    const std::vector<Taps> down = BoxTaps(in.height, size.height());
    Plane wide = PlaneOf(size.width(), in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < size.width(); ++x) {
            const Taps& tap = across[std::size_t(x)];
            float sum = 0;
            for (std::size_t i = 0; i < tap.weights.size(); ++i)
                sum += tap.weights[i] * in.at(tap.first + int(i), y);
            wide.at(x, y) = sum;
        }
    Plane out = PlaneOf(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        const Taps& tap = down[std::size_t(y)];
        for (int x = 0; x < size.width(); ++x) {
            float sum = 0;
            for (std::size_t i = 0; i < tap.weights.size(); ++i)
                sum += tap.weights[i] * wide.at(x, tap.first + int(i));
            out.at(x, y) = sum;
        }
    }
    return out;
}

// Copying a gives the result a's dimensions. b must hold at least as many values.
Plane Product(const Plane& a, const Plane& b) {
    Plane out = a;
    for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = a.values[i] * b.values[i];
    return out;
}

using Lab = std::array<double, 3>;

// sRGB values (0-255) as CIE L*a*b* under D65.
Lab LabOf(double red, double green, double blue) {
    // Undoes the sRGB transfer curve, giving linear light from 0 to 1.
    auto linear = [](double value) {
        const double c = value / 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(red), g = linear(green), b = linear(blue);
    // X and Z are divided by the D65 white point, so white gives 1 in all three.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) {
        const double d = 6.0 / 29;
        // Cube root above (6/29)^3, and a straight line below it so dark values stay finite in
        // slope.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean colour of the planes over one cell.
Lab CellLab(const RgbPlanes& planes, int left, int top, QSize cell) {
    // Averages the stored sRGB values over the cell, then converts that mean once, rather than
    // averaging Lab values.
    double sums[3] = {0, 0, 0};
    for (int y = top; y < top + cell.height(); ++y)
        for (int x = left; x < left + cell.width(); ++x) {
            sums[0] += planes.red.at(x, y);
            sums[1] += planes.green.at(x, y);
            sums[2] += planes.blue.at(x, y);
        }
    const double count = double(cell.width()) * cell.height();
    return LabOf(sums[0] / count, sums[1] / count, sums[2] / count);
}

}  // namespace

// Straight (non-premultiplied) ARGB, composited over white. Alpha 0 gives 255, and alpha 128 over
// red 0 gives about 127.
RgbPlanes PlanesOf(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    RgbPlanes planes{PlaneOf(argb.width(), argb.height()), PlaneOf(argb.width(), argb.height()),
                     PlaneOf(argb.width(), argb.height())};
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const float alpha = qAlpha(line[x]) / 255.0f;
            planes.red.at(x, y) = alpha * qRed(line[x]) + (1 - alpha) * 255;
            planes.green.at(x, y) = alpha * qGreen(line[x]) + (1 - alpha) * 255;
            planes.blue.at(x, y) = alpha * qBlue(line[x]) + (1 - alpha) * 255;
        }
    }
    return planes;
}

QImage ImageOf(const RgbPlanes& planes) {
    QImage image(planes.width(), planes.height(), QImage::Format_RGB32);
    // Rounds to the nearest integer and clamps to 0 to 255.
    auto byte = [](float value) { return qBound(0, int(std::lround(value)), 255); };
    for (int y = 0; y < planes.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < planes.width(); ++x)
            line[x] = qRgb(byte(planes.red.at(x, y)), byte(planes.green.at(x, y)),
                           byte(planes.blue.at(x, y)));
    }
    return image;
}

RgbPlanes AreaResized(const RgbPlanes& picture, QSize size) {
    // Each channel is resized independently with the same taps.
    return {Resized(picture.red, size), Resized(picture.green, size), Resized(picture.blue, size)};
}

// Element by element, so all three planes must share one size.
Plane LumaOf(const RgbPlanes& planes) {
    Plane luma = PlaneOf(planes.width(), planes.height());
    for (std::size_t i = 0; i < luma.values.size(); ++i)
        luma.values[i] = 0.299f * planes.red.values[i] + 0.587f * planes.green.values[i] +
                         0.114f * planes.blue.values[i];
    return luma;
}

Plane Blurred(const Plane& in, double sigma) {
    // The kernel reaches 3 sigma on each side: sigma 1.5 gives radius 5 and 11 taps.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // Normalised to sum to 1, so a flat area keeps its level.
    for (float& k : kernel) k /= sum;
    // Tap by tap over whole rows, so the compiler's vector lanes take the pixels.
    Plane across = PlaneOf(in.width, in.height), out = PlaneOf(in.width, in.height);
    // The row with its edge pixels repeated radius times on each side, so the inner loop needs no
    // bounds checks.
    std::vector<float> padded(std::size_t(in.width + 2 * radius));
    for (int y = 0; y < in.height; ++y) {
        const float* row = &in.values[std::size_t(y) * in.width];
        for (int x = -radius; x < in.width + radius; ++x)
            padded[std::size_t(x + radius)] = row[qBound(0, x, in.width - 1)];
        float* target = &across.values[std::size_t(y) * in.width];
        // Adds each tap's shifted row into target, which starts at zero.
        for (int i = 0; i <= 2 * radius; ++i) {
            const float k = kernel[std::size_t(i)];
            const float* source = &padded[std::size_t(i)];
            for (int x = 0; x < in.width; ++x) target[x] += k * source[x];
        }
    }
    // Vertical pass: rows beyond the top or bottom repeat the edge row through qBound.
    for (int y = 0; y < in.height; ++y) {
        float* target = &out.values[std::size_t(y) * in.width];
        for (int i = -radius; i <= radius; ++i) {
            const float k = kernel[std::size_t(i + radius)];
            const float* source =
                &across.values[std::size_t(qBound(0, y + i, in.height - 1)) * in.width];
            for (int x = 0; x < in.width; ++x) target[x] += k * source[x];
        }
    }
    return out;
}

double Ssim(const Plane& a, const Plane& b) {
    const double c1 = 6.5025, c2 = 58.5225;
    const Plane ma = Blurred(a, 1.5), mb = Blurred(b, 1.5);
    const Plane aa = Blurred(Product(a, a), 1.5), bb = Blurred(Product(b, b), 1.5),
                ab = Blurred(Product(a, b), 1.5);
    double total = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const double mx = ma.values[i], my = mb.values[i];
        // Local variances and covariance come from the blurred products minus the products of
        // blurred means.
        const double vx = aa.values[i] - mx * mx, vy = bb.values[i] - my * my,
                     cxy = ab.values[i] - mx * my;
        total +=
            ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
    }
    // An empty plane gives 0 rather than dividing by zero. b is assumed to match a's size.
    return a.values.empty() ? 0 : total / double(a.values.size());
}

double MeanCellDeltaE(const RgbPlanes& drawn, const RgbPlanes& picture, QSize cell) {
    // Integer division drops partial cells at the right and bottom: a width of 100 with 8-pixel
    // cells gives 12 columns, and the last 4 pixels go unused.
    const int columns = drawn.width() / cell.width(), rows = drawn.height() / cell.height();
    double total = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int left = column * cell.width(), top = row * cell.height();
            const Lab a = CellLab(drawn, left, top, cell), b = CellLab(picture, left, top, cell);
            // CIE76: the straight Euclidean distance in Lab.
            total += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]));
        }
    // When no whole cell fits, the result is 0.
    return columns * rows > 0 ? total / (double(columns) * rows) : 0;
}

}  // namespace glyphcaster::bench
