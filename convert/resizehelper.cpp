// The resize helper's work: a JPEG decoded at half or a quarter and written as a BMP, no toolkit.
#include "convert/resizehelper.h"

#include <turbojpeg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/platform/files.h"
#include "common/platform/safewriter.h"
#include "convert/exiforientation.h"
#include "convert/limits.h"

namespace glyphcaster::resizehelper {

namespace {

std::optional<int> Percentage(const char* argument) {
    char* end = nullptr;
    const long value = std::strtol(argument, &end, 10);
    // Accepts digits followed by exactly one percent sign, from 1 to 100: "50%" gives 50, while
    // "50" and "50%x" are refused.
    if (end == argument || std::strcmp(end, "%") != 0 || value < 1 || value > 100)
        return std::nullopt;
    return int(value);
}

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    // Lowest byte first, `bytes` of them: 54 over four bytes is 36 00 00 00 in hex.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The 14-byte file header and the 40-byte info header that BmpHeader writes.
constexpr std::size_t kBmpHeaderSize = 54;

// Rows of a 24-bit BMP are padded to a multiple of four bytes.
std::size_t BmpStride(int width) {
    // Width 5 needs 15 bytes, rounded up to 16.
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

// The header of a top-down 24-bit BMP; the pixel rows follow it.
std::vector<unsigned char> BmpHeader(int width, int height) {
    const std::uint32_t dataSize = std::uint32_t(BmpStride(width) * std::size_t(height));
    std::vector<unsigned char> out;
    // Reserves room for the pixel rows the caller appends, so appending them needs no
    // reallocation.
    out.reserve(kBmpHeaderSize + dataSize);
    out.push_back('B');
    out.push_back('M');
    // Whole file size, then four reserved zero bytes and the offset at which the pixel rows start.
    PutLittleEndian(out, 54 + dataSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    // The info header: its own size, width, height, one plane, 24 bits a pixel, no compression,
    // the pixel data size, the resolution in pixels per metre across and down, and no palette.
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, std::uint32_t(width), 4);
    PutLittleEndian(out, std::uint32_t(-height), 4);  // negative: rows run top to bottom
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, dataSize, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    return out;
}

// A top-down 24-bit BMP of unpadded BGR pixels.
std::vector<unsigned char> EncodeBmp(const std::vector<std::uint8_t>& bgr, int width, int height) {
    // The input rows are unpadded, width × 3 bytes each, and there must be height of them; each is
    // copied and padded with zeros up to the stride.
    const std::size_t row = std::size_t(width) * 3;
    const std::size_t stride = BmpStride(width);
    std::vector<unsigned char> out = BmpHeader(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* line = bgr.data() + std::size_t(y) * row;
        out.insert(out.end(), line, line + row);
        out.insert(out.end(), stride - row, 0);
    }
    return out;
}

struct TurboJpeg {
    // The handle may be null when initialising fails; ReduceJpegToBmp checks it before use.
    tjhandle handle = tjInitDecompress();
    ~TurboJpeg() {
        if (handle) tjDestroy(handle);
    }
};

}  // namespace

std::optional<Request> ParseArguments(int argc, char* argv[], const char* programName) {
    // Exactly the program name, -resize, two percentages and the file; the usage goes to standard
    // error and the caller exits with kWrongArguments.
    if (argc != 5 || std::strcmp(argv[1], "-resize") != 0) {
        Fail(kWrongArguments, std::string("usage: ") + programName + " -resize W% H% FILE");
        return std::nullopt;
    }
    const std::optional<int> across = Percentage(argv[2]);
    const std::optional<int> down = Percentage(argv[3]);
    if (!across || !down) {
        Fail(kWrongArguments, "the sizes must be percentages from 1% to 100%");
        return std::nullopt;
    }
    return Request{*across, *down, argv[4]};
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

int ScaledLength(int length, int percent) {
    // Ceiling of length × percent / 100 in 64 bits, never below 1: 41 at 50% is (2050 + 99) / 100
    // = 21, and a length of 0 gives 1.
    const long long scaled = (static_cast<long long>(length) * percent + 99) / 100;
    return scaled < 1 ? 1 : int(scaled);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return platform::ReadWholeRegularFile(path.c_str(), bytes);
}

std::optional<std::vector<unsigned char>> ReduceJpegToBmp(const std::vector<std::uint8_t>& jpeg,
                                                          const Request& request,
                                                          std::string& failure) {
    // Among 1 to 100 only 25, 50, 75 and 100 are whole eighths; 50% becomes the factor 4/8. An
    // empty result with failure left empty tells the caller to use the general way.
    const bool eighthStep = request.across == request.down && (request.across * 8) % 100 == 0;
    if (!eighthStep || jpeg.size() < 3 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
    TurboJpeg decoder;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!decoder.handle || tjDecompressHeader3(decoder.handle, jpeg.data(), jpeg.size(), &width,
                                               &height, &subsampling, &colourspace) != 0)
        return std::nullopt;
    if (IsTooLarge(width, height)) {
        failure = TooLargeReason(width, height);
        return std::nullopt;
    }
    // TJSCALED rounds up as ScaledLength does, so both helpers arrive at the same size.
    const tjscalingfactor factor{request.across * 8 / 100, 8};
    int scaledWidth = TJSCALED(width, factor), scaledHeight = TJSCALED(height, factor);
    // Upright pictures are decoded straight into the BMP's rows.
    const std::size_t stride = BmpStride(scaledWidth);
    std::vector<unsigned char> bmp = BmpHeader(scaledWidth, scaledHeight);
    bmp.resize(kBmpHeaderSize + stride * std::size_t(scaledHeight));
    // Decoding with the padded stride as pitch writes each row straight into place; the padding
    // bytes stay the zeros resize filled in.
    if (tjDecompress2(decoder.handle, jpeg.data(), jpeg.size(), bmp.data() + kBmpHeaderSize,
                      scaledWidth, int(stride), scaledHeight, TJPF_BGR, 0) != 0)
        return std::nullopt;  // CMYK and other pictures libjpeg-turbo cannot turn into RGB
    const int orientation = JpegExifOrientation(jpeg.data(), jpeg.size());
    // Orientation 1 is upright; any other is applied to a copy of the pixels with the padding
    // removed, which is then encoded again.
    if (orientation == 1) return bmp;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(scaledWidth) * 3 * std::size_t(scaledHeight));
    for (int y = 0; y < scaledHeight; ++y) {
        const auto* line = bmp.data() + kBmpHeaderSize + std::size_t(y) * stride;
        pixels.insert(pixels.end(), line, line + std::size_t(scaledWidth) * 3);
    }
    pixels = ApplyOrientation(pixels, scaledWidth, scaledHeight, orientation);
    return EncodeBmp(pixels, scaledWidth, scaledHeight);
}

bool ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes,
                 std::string& reason) {
    try {
        // A working copy, not a result: it need not survive a power cut.
        ReplaceFileBytes(path, bytes.data(), bytes.size(), Durability::Unsynced);
        return true;
    } catch (const WriteError& error) {
        reason = error.what();
        return false;
    }
}

}  // namespace glyphcaster::resizehelper
