// 16-bit PNGs with a transparent colour, written by hand for the loader's tests.
#include "support/png16.h"

#include <png.h>

#include <stdexcept>

namespace glyphcaster::testing {

namespace {
// libpng's write callback: appends each block to the QByteArray given as the I/O pointer in
// png_set_write_fn.
void Append(png_structp png, png_bytep data, size_t size) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(size));
}
// Nothing to flush, because the output lives in memory.
void Flush(png_structp) {}
}  // namespace

QByteArray Rgb16PngWithTransparentColour(int width, int height, const std::vector<Rgb16>& pixels,
                                         const Rgb16& transparent) {
    if (pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("one colour per pixel");
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error after this point; the structures are freed and the error
    // becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the fixture");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 colour{};
    colour.red = transparent[0];
    colour.green = transparent[1];
    colour.blue = transparent[2];
    // For RGB images, tRNS names one colour by its red, green and blue fields; no palette alpha is
    // given.
    png_set_tRNS(png, info, nullptr, 0, &colour);
    png_write_info(png, info);
    // Six bytes per pixel: three channels of two bytes each.
    std::vector<png_byte> row(size_t(width) * 6);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const quint16 value = pixels[size_t(y) * size_t(width) + size_t(x)][size_t(c)];
                // High byte first, as PNG stores 16-bit samples: 0x1234 is written as 0x12, then
                // 0x34.
                row[size_t(x) * 6 + size_t(c) * 2] = png_byte(value >> 8);  // big-endian
                row[size_t(x) * 6 + size_t(c) * 2 + 1] = png_byte(value & 0xFF);
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace glyphcaster::testing
