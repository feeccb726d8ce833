// Decodes the one kind of PNG the toolkit's reader scrambles, with libpng.
#include "convert/pngdecoder.h"

#include <png.h>

#include <QtEndian>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "convert/limits.h"

namespace glyphcaster {

namespace {
constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
constexpr int kSignatureSize = 8;
constexpr quint8 kColourTypeRgb = 2;

// What libpng reads from and where it leaves its complaint.
struct PngInput {
    // Bytes libpng may still read run from position to size, and ReadInput advances position;
    // error is zeroed by the caller and is filled only by OnError.
    const unsigned char* data;
    size_t size;
    size_t position;
    char error[256];
};

void ReadInput(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // Compares against the bytes left, not position plus count, so the sum cannot wrap; png_error
    // does not return, it ends in OnError's jump.
    if (count > input->size - input->position) png_error(png, "the file ends too early");
    std::memcpy(out, input->data + input->position, count);
    input->position += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    // A longer message is cut to fit the buffer, which stays terminated.
    std::snprintf(input->error, sizeof input->error, "%s", message);
    // The handler must not return to libpng: this jumps back to the setjmp in DecodeRgba16, which
    // cleans up.
    png_longjmp(png, 1);
}

// Warnings are dropped, so a file libpng only warns about still decodes.
void OnWarning(png_structp, png_const_charp) {}

// Where the decoded rows go: the caller makes the picture once the size is known.
struct RowTarget {
    virtual ~RowTarget() = default;
    virtual bool Prepare(png_uint_32 width, png_uint_32 height) = 0;
    virtual unsigned char* Row(png_uint_32 y) = 0;
};

// libpng reports failures by jumping back here, so nothing with a destructor may live in this
// frame while it decodes; only plain data does.
bool DecodeRgba16(PngInput* input, RowTarget* target) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, input, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Volatile so that the value stored after malloc is still seen after the jump back; if the
    // jump comes earlier, rows is null and free does nothing.
    png_bytep* volatile rows = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        // When creating info failed, a null info pointer is passed so that only the read struct is
        // destroyed.
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, input, ReadInput);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The transparent colour becomes a fourth 16-bit channel, and swapping puts each sample in
    // little-endian order on such machines, as the scanlines of Format_RGBA64 hold it.
    png_set_tRNS_to_alpha(png);
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Four 16-bit channels make 8 bytes a pixel, so a width of 100 needs 800 row bytes; any other
    // layout would not fit the picture's scanlines.
    if (png_get_rowbytes(png, info) != size_t(width) * 8) png_error(png, "unexpected pixel layout");
    if (!target->Prepare(width, height)) png_error(png, "no room for the picture");
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!rows) png_error(png, "out of memory");
    // libpng writes straight into the picture's own rows, with no copy.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = target->Row(y);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct PictureTarget : RowTarget {
    QImage picture;
    QString refusal;
    bool Prepare(png_uint_32 width, png_uint_32 height) override {
        // The refusal is kept so that the caller reports it instead of libpng's generic message.
        if (IsTooLarge(width, height)) {
            refusal = QString::fromStdString(TooLargeReason(width, height));
            return false;
        }
        picture = QImage(int(width), int(height), QImage::Format_RGBA64);
        if (picture.isNull())
            refusal = QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
                          .arg(width)
                          .arg(height);
        return !picture.isNull();
    }
    unsigned char* Row(png_uint_32 y) override { return picture.scanLine(int(y)); }
};
}  // namespace

bool IsPngTheToolkitMisreads(const QByteArray& bytes) {
    // Signature, then the header chunk: length, "IHDR", width, height, bit depth, colour type.
    if (!bytes.startsWith(QByteArray(kSignature, kSignatureSize)) || bytes.size() < 33)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    if (data[24] != 16 || data[25] != kColourTypeRgb) return false;
    // The transparent colour comes before the first picture data.
    qsizetype at = kSignatureSize;
    // A chunk is its data plus 12 bytes of length, type and check; a length past the file's size
    // stops the walk.
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        if (type == "tRNS") return true;
        if (type == "IDAT" || type == "IEND") return false;
        if (length > quint32(bytes.size())) return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

Outcome<QImage> DecodeRgb16WithTransparentColour(const QByteArray& bytes) {
    PngInput input{
        reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), 0, {}};
    PictureTarget target;
    if (!DecodeRgba16(&input, &target))
        return Outcome<QImage>::Failed(
            !target.refusal.isEmpty() ? target.refusal : QString::fromLocal8Bit(input.error));
    return target.picture;
}

}  // namespace glyphcaster
