// Converting and scaling pictures on the calling thread, never on the toolkit's thread pool.
#include "convert/pixels.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace glyphcaster {

namespace {

// The toolkit converts a picture of fewer bytes than this on the calling thread.
constexpr qsizetype kBandBytes = 1 << 16;

// How the pixels of one axis of the scaled picture are made from those of the original: for
// each new pixel, the first original pixel it takes and each one's weight, the weights of every
// new pixel adding up to the denominator.
struct AxisWeights {
    std::vector<int> first;
    std::vector<std::size_t> start;  // into weights; one more than pixels, the last the end
    std::vector<std::uint32_t> weights;
    std::uint64_t denominator = 1;
};

// Smaller: new pixel i covers [i * from, (i + 1) * from) and original pixel j covers
// [j * to, (j + 1) * to), in units of 1 / (from * to) of the whole length; each original pixel
// weighs what the two share.
AxisWeights Shrinking(int from, int to) {
    AxisWeights axis;
    axis.denominator = std::uint64_t(from);
    for (std::int64_t i = 0; i < to; ++i) {
        const std::int64_t begin = i * from, end = (i + 1) * from;
        axis.first.push_back(int(begin / to));
        axis.start.push_back(axis.weights.size());
        for (std::int64_t j = begin / to; j * to < end; ++j) {
            const std::int64_t shared = std::min(end, (j + 1) * to) - std::max(begin, j * to);
            axis.weights.push_back(std::uint32_t(shared));
        }
    }
    axis.start.push_back(axis.weights.size());
    return axis;
}

// Larger: new pixel i's centre lies at ((2i + 1) * from - to) / (2 * to) in original pixels; it
// takes the two original pixels around it, the nearer weighing more (one at the edges).
AxisWeights Stretching(int from, int to) {
    AxisWeights axis;
    const std::int64_t twice = 2 * std::int64_t(to);
    axis.denominator = std::uint64_t(twice);
    for (std::int64_t i = 0; i < to; ++i) {
        const std::int64_t centre = std::max<std::int64_t>(0, (2 * i + 1) * from - to);
        std::int64_t j = centre / twice, beyond = centre % twice;
        if (j >= from - 1) {
            j = from - 1;
            beyond = 0;
        }
        axis.first.push_back(int(j));
        axis.start.push_back(axis.weights.size());
        axis.weights.push_back(std::uint32_t(twice - beyond));
        if (beyond > 0) axis.weights.push_back(std::uint32_t(beyond));
    }
    axis.start.push_back(axis.weights.size());
    return axis;
}

AxisWeights WeightsFor(int from, int to) {
    return to < from ? Shrinking(from, to) : Stretching(from, to);
}

// One original row scaled across, its channels (red, green, blue) each a sum weighed by the
// across denominator. Where pixels are made smaller, every pixel but the first and the last a
// new one covers is covered whole, and weighs the same: those are added first and weighed once.
void ScaleAcross(const QRgb* row, const AxisWeights& across, std::vector<std::uint64_t>& out) {
    const std::size_t pixels = across.first.size();
    for (std::size_t x = 0; x < pixels; ++x) {
        const QRgb* from = row + across.first[x];
        const std::size_t count = across.start[x + 1] - across.start[x];
        const std::uint32_t* weight = across.weights.data() + across.start[x];
        std::uint64_t red = std::uint64_t(weight[0]) * qRed(from[0]);
        std::uint64_t green = std::uint64_t(weight[0]) * qGreen(from[0]);
        std::uint64_t blue = std::uint64_t(weight[0]) * qBlue(from[0]);
        if (count > 1) {
            const QRgb last = from[count - 1];
            red += std::uint64_t(weight[count - 1]) * qRed(last);
            green += std::uint64_t(weight[count - 1]) * qGreen(last);
            blue += std::uint64_t(weight[count - 1]) * qBlue(last);
        }
        if (count > 2) {
            std::uint64_t innerRed = 0, innerGreen = 0, innerBlue = 0;
            for (std::size_t i = 1; i + 1 < count; ++i) {
                innerRed += qRed(from[i]);
                innerGreen += qGreen(from[i]);
                innerBlue += qBlue(from[i]);
            }
            const std::uint64_t whole = weight[1];
            red += whole * innerRed;
            green += whole * innerGreen;
            blue += whole * innerBlue;
        }
        out[3 * x] = red;
        out[3 * x + 1] = green;
        out[3 * x + 2] = blue;
    }
}

// The original rows scaled across, the last two kept: a new row takes up where the one before
// left off, sharing at most its last row with it.
class RowsAcross {
public:
    RowsAcross(const QImage& picture, const AxisWeights& across)
        : picture_(picture), across_(across) {
        for (auto& row : rows_) row.assign(3 * across.first.size(), 0);
    }
    const std::vector<std::uint64_t>& Row(int y) {
        for (int slot = 0; slot < 2; ++slot)
            if (held_[slot] == y) return rows_[slot];
        const int slot = next_;
        next_ = 1 - next_;
        ScaleAcross(reinterpret_cast<const QRgb*>(picture_.constScanLine(y)), across_, rows_[slot]);
        held_[slot] = y;
        return rows_[slot];
    }

private:
    const QImage& picture_;
    const AxisWeights& across_;
    std::vector<std::uint64_t> rows_[2];
    int held_[2] = {-1, -1};
    int next_ = 0;
};

QImage Scaled(const QImage& picture, const QSize& size) {
    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull()) return scaled;
    const AxisWeights across = WeightsFor(picture.width(), size.width());
    const AxisWeights down = WeightsFor(picture.height(), size.height());
    const std::uint64_t denominator = across.denominator * down.denominator;
    RowsAcross rows(picture, across);
    std::vector<std::uint64_t> sum(3 * std::size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        int from = down.first[std::size_t(y)];
        for (std::size_t k = down.start[std::size_t(y)]; k < down.start[std::size_t(y) + 1];
             ++k, ++from) {
            const std::vector<std::uint64_t>& row = rows.Row(from);
            const std::uint64_t weight = down.weights[k];
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * row[i];
        }
        QRgb* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const std::uint64_t* channels = sum.data() + 3 * std::size_t(x);
            const auto rounded = [denominator](std::uint64_t value) {
                return int((value + denominator / 2) / denominator);
            };
            out[x] = qRgb(rounded(channels[0]), rounded(channels[1]), rounded(channels[2]));
        }
    }
    return scaled;
}

}  // namespace

QImage ConvertedHere(const QImage& picture, QImage::Format format) {
    if (picture.isNull() || picture.format() == format) return picture;
    QImage converted(picture.size(), format);
    if (converted.isNull()) return converted;
    const qsizetype lineBytes = picture.bytesPerLine();
    const int band = int(qBound(qsizetype(1), kBandBytes / lineBytes, qsizetype(picture.height())));
    for (int y = 0; y < picture.height(); y += band) {
        const int rows = qMin(band, picture.height() - y);
        QImage part(picture.constScanLine(y), picture.width(), rows, lineBytes, picture.format());
        if (!picture.colorTable().isEmpty()) part.setColorTable(picture.colorTable());
        const QImage done = part.convertToFormat(format);
        if (done.isNull()) return QImage();
        for (int row = 0; row < rows; ++row)
            std::memcpy(converted.scanLine(y + row), done.constScanLine(row),
                        std::size_t(qMin(converted.bytesPerLine(), done.bytesPerLine())));
    }
    return converted;
}

QImage ScaledSmoothly(const QImage& picture, const QSize& size) {
    if (size.isEmpty() || picture.isNull()) return QImage();
    const QImage original = ConvertedHere(picture, QImage::Format_RGB32);
    if (original.isNull()) return original;
    if (original.size() == size) return original;
    try {
        return Scaled(original, size);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}

}  // namespace glyphcaster
