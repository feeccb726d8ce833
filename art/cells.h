#pragma once

// What the ways of drawing from several pixels per cell share: the pixels' ink, the cells'
// colours and the rows of text.
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <array>
#include <vector>

#include "art/renderer.h"

namespace glyphcaster::cells {

// The picture as 32-bit RGB.
QImage Rgb(const QImage& picture);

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

    float operator[](int sum) const { return ink_[std::size_t(sum)]; }
    float Of(QRgb rgb) const { return ink_[std::size_t(SumOf(rgb))]; }

private:
    std::array<float, kSums> ink_{};
};

// A colour summed from pixels, weighted.
class ColourSum {
public:
    void Add(QRgb rgb, float weight = 1.0f) {
        red_ += qRed(rgb) * weight;
        green_ += qGreen(rgb) * weight;
        blue_ += qBlue(rgb) * weight;
        weight_ += weight;
    }
    // Another sum's colours and weight added to these.
    void Add(const ColourSum& other) {
        red_ += other.red_;
        green_ += other.green_;
        blue_ += other.blue_;
        weight_ += other.weight_;
    }
    bool empty() const { return weight_ <= 0.0f; }
    QRgb Mean() const;

private:
    float red_ = 0, green_ = 0, blue_ = 0, weight_ = 0;
};

// Art's text as it is made, row by row: each row's characters, then CR LF; one more CR LF at
// the end (the layout of the ramp's art).
class Rows {
public:
    explicit Rows(qsizetype expectedBytes) { text_.reserve(expectedBytes); }
    void Add(char32_t character);
    void EndRow() { text_ += "\r\n"; }
    QByteArray Finish() {
        text_ += "\r\n";
        return std::move(text_);
    }

private:
    QByteArray text_;
};

// Whether a drawing was cancelled (checked before each row of cells), and telling its progress.
bool Cancelled(const RenderHooks& hooks);
void RowDone(const RenderHooks& hooks, int done, int total);

}  // namespace glyphcaster::cells
