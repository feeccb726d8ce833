// glyphcaster-resize: reduces a picture in place.
//
//   glyphcaster-resize -resize 50% 50% FILE
//
// JPEG pictures reduced by an eighth-step (50%, 25%, ...) are decoded straight at the reduced
// size with libjpeg-turbo, turned upright by their EXIF orientation and written back to FILE as
// an uncompressed BMP. Everything else is handed to glyphcaster-resize-qt beside this program,
// which reads any format the toolkit reads. Staying clear of the toolkit here keeps the start
// of this process, which runs once per picture, short.
// Exit codes: 0 done, 2 wrong arguments, 3 the picture cannot be read, 4 it cannot be written.
#include <fcntl.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "convert/exiforientation.h"
#include "convert/limits.h"

namespace {

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

std::optional<int> Percentage(const char* argument) {
    char* end = nullptr;
    const long value = std::strtol(argument, &end, 10);
    if (end == argument || std::strcmp(end, "%") != 0 || value < 1 || value > 100)
        return std::nullopt;
    return int(value);
}

// Replaces this process with the general helper, same arguments, same process.
int HandOver(char* argv[]) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return Fail(3, "cannot find the general resize helper");
    self[length] = '\0';
    std::string general(self);
    general.replace(general.rfind('/') + 1, std::string::npos, "glyphcaster-resize-qt");
    ::execv(general.c_str(), argv);
    return Fail(3, "cannot start " + general + ": " + std::strerror(errno));
}

bool ReadWhole(const char* path, std::vector<unsigned char>& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) bytes.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0;
        if (ok) done += std::size_t(got);
    }
    ::close(fd);
    return ok;
}

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

constexpr std::size_t kBmpHeaderSize = 54;

// Rows of a 24-bit BMP are padded to a multiple of four bytes.
std::size_t BmpStride(int width) {
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

// The header of a top-down 24-bit BMP; the pixel rows follow it.
std::vector<unsigned char> BmpHeader(int width, int height) {
    const std::uint32_t dataSize = std::uint32_t(BmpStride(width) * std::size_t(height));
    std::vector<unsigned char> out;
    out.reserve(kBmpHeaderSize + dataSize);
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, 54 + dataSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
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

// Writes next to the target and renames over it, so the target is never half written.
bool ReplaceFile(const char* path, const std::vector<unsigned char>& bytes, std::string& reason) {
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            reason = written < 0 ? std::strerror(errno) : "the device is full";
            break;
        }
        done += std::size_t(written);
    }
    const bool complete =
        done == bytes.size() && ::close(fd) == 0 && ::rename(temp.c_str(), path) == 0;
    if (!complete) {
        if (reason.empty()) reason = std::strerror(errno);
        ::unlink(temp.c_str());
    }
    return complete;
}

struct TurboJpeg {
    tjhandle handle = tjInitDecompress();
    ~TurboJpeg() {
        if (handle) tjDestroy(handle);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5 || std::strcmp(argv[1], "-resize") != 0)
        return Fail(2, "usage: glyphcaster-resize -resize W% H% FILE");
    const std::optional<int> across = Percentage(argv[2]);
    const std::optional<int> down = Percentage(argv[3]);
    if (!across || !down) return Fail(2, "the sizes must be percentages from 1% to 100%");
    const char* path = argv[4];
    const bool eighthStep = *across == *down && (*across * 8) % 100 == 0;

    std::vector<unsigned char> jpeg;
    if (!eighthStep || !ReadWhole(path, jpeg) || jpeg.size() < 3 || jpeg[0] != 0xFF ||
        jpeg[1] != 0xD8)
        return HandOver(argv);
    TurboJpeg decoder;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!decoder.handle || tjDecompressHeader3(decoder.handle, jpeg.data(), jpeg.size(), &width,
                                               &height, &subsampling, &colourspace) != 0)
        return HandOver(argv);
    if (std::int64_t(width) * height > glyphcaster::kMaxPicturePixels)
        return Fail(3, std::string(path) + " is too large to reduce (" + std::to_string(width) +
                           " x " + std::to_string(height) + " pixels)");
    const tjscalingfactor factor{*across * 8 / 100, 8};
    int scaledWidth = TJSCALED(width, factor), scaledHeight = TJSCALED(height, factor);
    // Upright pictures are decoded straight into the BMP's rows.
    const std::size_t stride = BmpStride(scaledWidth);
    std::vector<unsigned char> bmp = BmpHeader(scaledWidth, scaledHeight);
    bmp.resize(kBmpHeaderSize + stride * std::size_t(scaledHeight));
    if (tjDecompress2(decoder.handle, jpeg.data(), jpeg.size(), bmp.data() + kBmpHeaderSize,
                      scaledWidth, int(stride), scaledHeight, TJPF_BGR, 0) != 0)
        return HandOver(argv);  // CMYK and other pictures libjpeg-turbo cannot turn into RGB
    const int orientation = glyphcaster::JpegExifOrientation(jpeg.data(), jpeg.size());
    if (orientation != 1) {
        std::vector<std::uint8_t> pixels;
        pixels.reserve(std::size_t(scaledWidth) * 3 * std::size_t(scaledHeight));
        for (int y = 0; y < scaledHeight; ++y) {
            const auto* line = bmp.data() + kBmpHeaderSize + std::size_t(y) * stride;
            pixels.insert(pixels.end(), line, line + std::size_t(scaledWidth) * 3);
        }
        pixels = glyphcaster::ApplyOrientation(pixels, scaledWidth, scaledHeight, orientation);
        bmp = EncodeBmp(pixels, scaledWidth, scaledHeight);
    }
    std::string reason;
    if (!ReplaceFile(path, bmp, reason))
        return Fail(4, std::string("cannot write ") + path + ": " + reason);
    return 0;
}
