#pragma once

// How alike art as drawn and its picture look: the picture brought to the drawing's pixels by
// area averaging, SSIM of their luminance, and the colour difference of cells.
#include <QImage>
#include <QSize>
#include <vector>

namespace glyphcaster::bench {

// One channel of a picture, 0 to 255, row by row.
struct Plane {
    int width = 0, height = 0;
    std::vector<float> values;
    float& at(int x, int y) { return values[std::size_t(y) * width + x]; }
    float at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

struct RgbPlanes {
    Plane red, green, blue;
    int width() const { return red.width; }
    int height() const { return red.height; }
};

// A picture's channels (sRGB values as stored); transparent parts over white, as the program
// and the converters put them.
RgbPlanes PlanesOf(const QImage& picture);
QImage ImageOf(const RgbPlanes& planes);

// The picture brought to a size by area averaging (a box filter over each new pixel's
// footprint, parts of pixels counted by the part covered), up or down, without blur.
RgbPlanes AreaResized(const RgbPlanes& picture, QSize size);

// Luminance as Rec. 601 weighs it: 0.299 R + 0.587 G + 0.114 B, of the stored values.
Plane LumaOf(const RgbPlanes& planes);

// A Gaussian blur of sigma pixels, the edges repeated.
Plane Blurred(const Plane& plane, double sigma);

// The mean SSIM of two planes of one size: a Gaussian window of 1.5 pixels, the usual constants
// for 8-bit values ((0.01 x 255)^2, (0.03 x 255)^2).
double Ssim(const Plane& a, const Plane& b);

// The mean over cells of the CIE76 colour difference (Lab, D65) between the drawing's mean
// colour in each cell and the picture's mean colour over that cell; both of one size, a whole
// number of cells.
double MeanCellDeltaE(const RgbPlanes& drawn, const RgbPlanes& picture, QSize cell);

}  // namespace glyphcaster::bench
