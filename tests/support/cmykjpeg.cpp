// A CMYK JPEG written by libjpeg-turbo.
#include "support/cmykjpeg.h"

#include <turbojpeg.h>

#include <vector>

namespace glyphcaster::testing {

QByteArray CmykJpeg(int width, int height) {
    // Four ink bytes per pixel, in the order TJPF_CMYK reads them.
    std::vector<unsigned char> inks(std::size_t(width) * std::size_t(height) * 4);
    // i * 7 truncated to a byte gives the pattern: i = 37 gives 259, kept as 3.
    for (std::size_t i = 0; i < inks.size(); ++i) inks[i] = static_cast<unsigned char>(i * 7);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 lets TurboJPEG take the row length as width times 4.
    const int failed = tjCompress2(encoder, inks.data(), width, 0, height, TJPF_CMYK, &jpeg, &size,
                                   TJSAMP_444, 90, 0);
    const QByteArray bytes =
        failed ? QByteArray() : QByteArray(reinterpret_cast<char*>(jpeg), qsizetype(size));
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

}  // namespace glyphcaster::testing
