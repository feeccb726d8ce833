#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include "art/rampcharacters.h"
#include "art/renderhooks.h"
#include "art/symbols.h"
#include "art/tones.h"
#include "common/taskpool.h"

namespace glyphcaster {

// A pixel value laid out as 0x00BBGGRR (red in the low byte); -1 stands for a read that failed
// or fell outside the picture and counts as white.
using PixelValue = qint32;
inline constexpr PixelValue kFailedRead = -1;

// Whether black (rather than white) reads on the colour: its luma, 0.299 R + 0.587 G + 0.114 B,
// at least half. Cells shown on their colour take black or white ink by it.
bool IsLightColour(int red, int green, int blue);

// The same three bytes with the top byte cleared.
PixelValue RgbOf(PixelValue pixel);
// 0xAARRGGBB as Qt holds it, turned into a pixel value.
PixelValue PixelValueOf(QRgb rgb);
// The 1-based ramp position for a brightness: L - floor(b * (L - 1)), b widened to double.
int RampPosition(float brightness, int rampLength);

// The characters of a ramp (lightest first, as its layout counts them) looked up by the sum
// R + G + B, with each character's cell already encoded as UTF-8.
class RampTable {
public:
    static constexpr int kSums = kChannelSums;
    // The ramp must not be empty.
    explicit RampTable(const QString& ramp, RampLayout layout = RampLayout::CodePoints);
    // The table of a ramp, made once and shared while the ramp is among the last few used: a
    // run of small pictures would otherwise spend most of its time making the same table.
    static std::shared_ptr<const RampTable> For(const QString& ramp,
                                                RampLayout layout = RampLayout::CodePoints);

    const QString& ramp() const { return ramp_; }
    RampLayout layout() const { return layout_; }
    bool isAscii() const { return ascii_; }
    int maxBytesPerCharacter() const { return maxBytes_; }
    char asciiFor(int sum) const { return asciiBySum_[static_cast<size_t>(sum)]; }
    // Appends the character for the sum to out and returns the position after it.
    char* Append(int sum, char* out) const;

private:
    QString ramp_;
    RampLayout layout_;
    bool ascii_ = true;
    int maxBytes_ = 1;
    std::array<char, kSums> asciiBySum_{};
    QByteArray cells_;  // the ramp's cells, each once, one after another
    std::array<int, kSums> cellStartBySum_{};
    std::array<int, kSums> cellSizeBySum_{};
};

// The ramp being drawn with, shared with the threads that render: the conversion job sets it from
// the current choices, the renderer reads it before every row.
class SharedRamp {
public:
    void Set(const QString& ramp) {
        QMutexLocker lock(&mutex_);
        ramp_ = ramp;
    }
    QString Get() const {
        QMutexLocker lock(&mutex_);
        return ramp_;
    }

private:
    mutable QMutex mutex_;
    QString ramp_;
};

// Renders a picture (any format; converted to 32-bit RGB when needed) into text: rows 1 to h-1,
// columns 1 to w-1, one character (a cell of the hooks' layout) per pixel, each row followed by
// "\r\n", and one more "\r\n" at the end. Empty when cancelled. Throws Failure when the ramp is
// empty before the first row.
std::optional<QByteArray> RenderText(const QImage& picture, const RenderHooks& hooks);

// A rendering with the colours of its characters: the character in row r, column c (from 0)
// takes the colour of its own pixel (c + 1, r + 1) of the picture. Art drawn from more pixels
// per cell keeps its cells' colours in a picture of that layout; art whose cells have a colour
// behind their character too keeps those in backgrounds, laid out the same way.
struct ColouredText {
    QByteArray text;
    QImage picture;
    QImage backgrounds = QImage();  // none for art of one colour per cell
    // How the text's cells are laid out: a code point each, or a ramp's characters as seen (see
    // CellStartsAsSeen).
    RampLayout layout = RampLayout::CodePoints;

    int rows() const { return picture.height() > 1 ? picture.height() - 1 : 0; }
    int columns() const { return picture.width() > 1 ? picture.width() - 1 : 0; }
    PixelValue ColourAt(int row, int column) const;
    bool hasBackgrounds() const { return !backgrounds.isNull(); }
    PixelValue BackgroundAt(int row, int column) const;
};

// A picture for the colours of columns x rows cells, laid out as ColouredText's (white).
QImage CellColours(int columns, int rows);

// The ramp's art: RenderText, or with dithering each pixel's tone made one of the ramp's
// characters so that areas keep their tone (the ramp is read once, before the first row). Cells
// shown on their colour (style.cellsOnTheirColour) are drawn in black or white ink, whichever
// reads on them (IsLightColour): a cell in white ink takes the character of its light, not of
// its dark, so that dark cells stay dark and light cells light.
std::optional<ColouredText> DrawRamp(const QImage& picture, const DrawingStyle& style,
                                     const RenderHooks& hooks);

}  // namespace glyphcaster
