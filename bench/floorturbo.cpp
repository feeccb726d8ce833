// bench-floor-turbo OUTPUT_DIR JPEG...
// The lower floor: no toolkit at all. Each JPEG decoded by libjpeg-turbo straight into RGBX,
// every pixel's R+G+B mapped through a lookup table into one buffer (the first row and column
// left out, as the results leave them), the text written with plain writes, one buffer kept
// for all pictures. Prints "ms=<elapsed> rss_kb=<peak resident set>".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/floortable.h"

namespace {

// Fills bytes with the whole file, sized by fstat beforehand. The loop covers reads that return
// fewer bytes than asked and stops at end of file or error. It succeeds only if exactly st_size
// bytes arrived, so a file that shrinks after fstat fails. The vector is reused across pictures,
// so resize keeps its capacity.
bool ReadWhole(const char* path, std::vector<unsigned char>& bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat facts {};
    if (fstat(fd, &facts) != 0) return close(fd), false;
    bytes.resize(std::size_t(facts.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    return got == bytes.size();
}

// Creates or truncates the result with mode 0644, which the umask may narrow. Writes loop over
// partial writes and stop on error or zero. Success needs every byte written and close to succeed.
bool WriteWhole(const std::string& path, const char* data, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return close(fd) == 0 && done == size;
}

// Drops the directory and only the last extension: "pics/a.b.jpg" gives "a.b.txt". The dot > 0
// test keeps a leading dot, so ".jpg" gives ".jpg.txt".
std::string ResultName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".txt";
}

}  // namespace

int main(int argc, char* argv[]) {
    // Needs the output folder and at least one JPEG. Returns 2 on a usage error, while failures
    // below return 1.
    if (argc < 3) return 2;
    const std::string outputDir = argv[1];
    const std::array<char, 766> table = FloorTable();

    // The clock starts before the decoder is made, so its setup is part of the time.
    const auto start = std::chrono::steady_clock::now();
    tjhandle decoder = tjInitDecompress();
    // Declared outside the loop so every picture reuses the same three buffers.
    std::vector<unsigned char> jpeg, pixels;
    std::vector<char> text;
    for (int i = 2; i < argc; ++i) {
        int width = 0, height = 0, subsampling = 0, colours = 0;
        if (!ReadWhole(argv[i], jpeg) ||
            tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                                &colours) != 0)
            return 1;
        // Four bytes per pixel for TJPF_RGBX, matching the pitch of width * 4 passed below.
        pixels.resize(std::size_t(width) * height * 4);
        if (tjDecompress2(decoder, jpeg.data(), jpeg.size(), pixels.data(), width, width * 4,
                          height, TJPF_RGBX, 0) != 0)
            return 1;
        // Each of the height - 1 rows holds width - 1 characters plus CR LF, which is width + 1
        // bytes, and a final CR LF follows. For 640 x 480 that is 479 x 641 + 2 = 307041 bytes. A
        // width of 1 leaves only CR LF per row, and a height of 0 or 1 leaves just the final 2
        // bytes.
        text.resize(std::size_t(height > 1 ? height - 1 : 0) * (width > 1 ? width + 1 : 2) + 2);
        char* out = text.data();
        // Row 0 and column 0 are skipped. A sum of channels is at most 765, inside the 766-entry
        // table.
        for (int y = 1; y < height; ++y) {
            const unsigned char* line = pixels.data() + std::size_t(y) * width * 4;
            for (int x = 1; x < width; ++x) {
                const unsigned char* pixel = line + std::size_t(x) * 4;
                *out++ = table[pixel[0] + pixel[1] + pixel[2]];
            }
            *out++ = '\r';
            *out++ = '\n';
        }
        *out++ = '\r';
        *out++ = '\n';
        if (!WriteWhole(outputDir + "/" + ResultName(argv[i]), text.data(),
                        std::size_t(out - text.data())))
            return 1;
    }
    // Reached only when every picture succeeded.
    tjDestroy(decoder);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is the peak resident set in kilobytes.
    std::printf("ms=%lld rss_kb=%ld\n", static_cast<long long>(elapsed), usage.ru_maxrss);
    return 0;
}
