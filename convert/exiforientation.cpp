// Reads a JPEG's EXIF orientation, in plain C++ for the resize helper too.
#include "convert/exiforientation.h"

#include <cstring>
#include <string_view>

namespace glyphcaster {

namespace {
// Reads 16- and 32-bit values in the byte order the TIFF header names; callers check bounds with
// Has before reading.
struct TiffReader {
    const std::uint8_t* data;
    std::size_t size;
    bool bigEndian;

    bool Has(std::size_t offset, std::size_t length) const {
        // Compares offset with size before subtracting, so size - offset cannot wrap and a huge
        // offset or length is refused.
        return offset <= size && length <= size - offset;
    }
    unsigned U16(std::size_t offset) const {
        // Big-endian bytes 0x01 0x12 read as 0x0112; little-endian reads the same bytes as 0x1201.
        return bigEndian ? (data[offset] << 8) | data[offset + 1]
                         : data[offset] | (data[offset + 1] << 8);
    }
    std::uint32_t U32(std::size_t offset) const {
        return bigEndian ? (std::uint32_t(U16(offset)) << 16) | U16(offset + 2)
                         : U16(offset) | (std::uint32_t(U16(offset + 2)) << 16);
    }
};

int OrientationInTiff(const std::uint8_t* tiff, std::size_t size) {
    if (size < 8) return 1;
    const std::string_view order(reinterpret_cast<const char*>(tiff), 2);
    // The byte order comes from the first two bytes; any other pair returns 1, which
    // ApplyOrientation leaves unchanged.
    if (order != "II" && order != "MM") return 1;
    const TiffReader reader{tiff, size, order == "MM"};
    // The 32-bit value at offset 4 is where the first directory starts: a 2-byte entry count, then
    // 12-byte entries.
    const std::size_t ifd = reader.U32(4);
    if (!reader.Has(ifd, 2)) return 1;
    const unsigned entries = reader.U16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (!reader.Has(entry, 12)) return 1;
        // Only an entry with this tag and type field 3 counts; its value is the 16-bit value at
        // offset 8 in the entry, and anything outside 1 to 8 gives 1.
        if (reader.U16(entry) == 0x0112 && reader.U16(entry + 2) == 3) {
            const unsigned value = reader.U16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}
}  // namespace

int JpegExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    std::size_t at = 2;
    // Walks the header segments: each is 0xFF, a marker byte and a big-endian length that counts
    // its own two bytes, so a length of 16 has 14 bytes of content and the next marker is 18 bytes
    // on.
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;  // the picture data starts: no more headers
        const std::size_t length = (std::size_t(data[at + 2]) << 8) | data[at + 3];
        // A length under 2 or one running past the data stops the walk, and the result is 1.
        if (length < 2 || at + 2 + length > size) break;
        const std::uint8_t* segment = data + at + 4;
        const std::size_t segmentSize = length - 2;
        if (marker == 0xE1 && segmentSize > 6 && std::memcmp(segment, "Exif\0\0", 6) == 0)
            return OrientationInTiff(segment + 6, segmentSize - 6);
        at += 2 + length;
    }
    return 1;
}

std::vector<std::uint8_t> ApplyOrientation(const std::vector<std::uint8_t>& pixels, int& width,
                                           int& height, int orientation) {
    // Any value outside 2 to 8 returns the pixels unchanged and leaves the sizes untouched.
    if (orientation <= 1 || orientation > 8) return pixels;
    const int w = width, h = height;
    // Values 5 to 8 swap width and height, so a 4x3 picture comes out 3x4.
    const bool swaps = orientation >= 5;
    const int outWidth = swaps ? h : w, outHeight = swaps ? w : h;
    // Each output pixel is pulled from its source position, three bytes per pixel. For 6 with w=4
    // and h=3, output (0,0) takes source (0,2), the bottom-left pixel, which is a quarter turn
    // clockwise.
    std::vector<std::uint8_t> out(pixels.size());
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
            }
            std::memcpy(&out[(std::size_t(y) * outWidth + x) * 3],
                        &pixels[(std::size_t(sy) * w + sx) * 3], 3);
        }
    }
    // The sizes passed by reference change only when the pixels were reordered.
    width = outWidth;
    height = outHeight;
    return out;
}

}  // namespace glyphcaster
