/*
 * Turns a picture into character art: a pixel's red, green and blue sum picks a character of the
 * ramp through a RampTable, and RenderText writes one CRLF-ended line for each pixel row. The
 * first pixel row and column never show, and ColourAt reads cells with the same offset of one.
 */
#include "convert/renderer.h"

#include <cmath>
#include <cstring>

#include "common/failure.h"

namespace glyphcaster {

namespace {
constexpr char kLineBreak[] = "\r\n";

int SumOf(QRgb rgb) {
    return qRed(rgb) + qGreen(rgb) + qBlue(rgb);
}

char* AppendLineBreak(char* out) {
    std::memcpy(out, kLineBreak, 2);
    return out + 2;
}

char* RenderRow(const QRgb* line, int width, const RampTable& table, char* out) {
    if (table.isAscii()) {
        for (int x = 1; x < width; ++x) *out++ = table.asciiFor(SumOf(line[x]));
    } else {
        for (int x = 1; x < width; ++x) out = table.Append(SumOf(line[x]), out);
    }
    return AppendLineBreak(out);
}
}  // namespace

float Brightness(int sum) {
    return static_cast<float>(sum) / 765.0f;
}

PixelValue RgbOf(PixelValue pixel) {
    // Keeps only the low 24 bits, in the byte order PixelValueOf builds: red lowest, blue highest.
    return (pixel & 255) + 256 * ((pixel >> 8) & 255) + 65536 * ((pixel >> 16) & 255);
}

PixelValue PixelValueOf(QRgb rgb) {
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

// Brightness 1 gives position 1 and brightness 0 gives rampLength, so the ramp runs from bright to
// dark; with 10 characters, sum 382 is brightness 0.4993, floor(4.49) is 4, position 6, the sixth
// character.
int RampPosition(float brightness, int rampLength) {
    return rampLength -
           static_cast<int>(std::floor(static_cast<double>(brightness) * (rampLength - 1)));
}

RampTable::RampTable(const QString& ramp) : ramp_(ramp) {
    const QList<uint> codePoints = ramp.toUcs4();
    const int length = static_cast<int>(codePoints.size());
    for (int sum = 0; sum < kSums; ++sum) {
        const float brightness = Brightness(sum);
        // Needs a non-empty ramp, since the position minus one indexes the code points.
        const uint codePoint = codePoints.at(RampPosition(brightness, length) - 1);
        const QByteArray utf8 =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1).toUtf8();
        Encoded& encoded = encodedBySum_[static_cast<size_t>(sum)];
        encoded.size = static_cast<int>(qMin<qsizetype>(utf8.size(), 4));
        std::memcpy(encoded.bytes, utf8.constData(), static_cast<size_t>(encoded.size));
        asciiBySum_[static_cast<size_t>(sum)] = utf8.at(0);
        // The table counts as ASCII only while every sum's character encodes to one byte, which
        // lets RenderRow copy single bytes.
        ascii_ = ascii_ && encoded.size == 1;
        maxBytes_ = qMax(maxBytes_, encoded.size);
    }
}

char* RampTable::Append(int sum, char* out) const {
    const Encoded& encoded = encodedBySum_[static_cast<size_t>(sum)];
    std::memcpy(out, encoded.bytes, static_cast<size_t>(encoded.size));
    return out + encoded.size;
}

std::optional<QByteArray> RenderText(const QImage& picture, const RenderHooks& hooks) {
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const int rows = qMax(height - 1, 0);
    const qint64 columns = qMax(width - 1, 0);

    std::optional<RampTable> table;
    QByteArray text;
    char* out = nullptr;
    const char* begin = nullptr;
    for (int y = 1; y < height; ++y) {
        // Cancelling and a changed ramp are both looked at once a row; an empty ramp keeps the
        // table already built and fails only when there is none yet.
        if (hooks.cancel && hooks.cancel->load(std::memory_order_relaxed)) return std::nullopt;
        const QString ramp = hooks.ramp();
        if (!ramp.isEmpty() && (!table || table->ramp() != ramp)) table.emplace(ramp);
        if (!table) throw Failure(QStringLiteral("The character ramp is empty."));
        // Room for the widest characters the current ramp can give, for the rows still to come.
        const qint64 needed =
            (out - begin) + (height - y) * (columns * table->maxBytesPerCharacter() + 2) + 2;
        if (needed > text.size()) {
            const qint64 used = out - begin;
            text.resize(needed);
            begin = text.constData();
            out = text.data() + used;
        }
        out = RenderRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), width, *table, out);
        if (hooks.rowDone) hooks.rowDone(y, rows);
    }
    // A picture of one row or less renders no line, leaving only the closing line break.
    if (!begin) {
        text.resize(2);
        begin = text.constData();
        out = text.data();
    }
    out = AppendLineBreak(out);
    text.truncate(out - begin);
    return text;
}

PixelValue ColouredText::ColourAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows() || column >= columns()) return RgbOf(kFailedRead);
    return PixelValueOf(picture.pixel(column + 1, row + 1));
}

}  // namespace glyphcaster
