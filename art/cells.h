#pragma once

// What the ways of drawing from several pixels per cell share: the pixels' ink, the cells'
// colours and the rows of text.
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <array>
#include <vector>

#include "art/renderhooks.h"

namespace glyphcaster::cells {

// The picture as 32-bit RGB.
QImage Rgb(const QImage& picture);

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
