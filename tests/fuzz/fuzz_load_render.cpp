// A libFuzzer target over the picture loader and the renderer: any bytes, as a picture file
// would hold them, must be refused with a reason or decoded and rendered, never crash.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "art/renderer.h"
#include "convert/pictureloader.h"

namespace {
// Rendering is linear in the pixels; larger decoded pictures are checked for decoding only.
constexpr qint64 kRenderedPixels = 4'000'000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);  // finds the picture format plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const glyphcaster::Outcome<QImage> picture = glyphcaster::DecodePictureBytes(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Refused: the expected answer to most inputs.
    if (picture && qint64(picture.value().width()) * picture.value().height() <= kRenderedPixels) {
        glyphcaster::RenderHooks hooks;
        hooks.ramp = [] { return QString::fromUtf8(" .:+H#W@\u2593"); };
        glyphcaster::RenderText(picture.value(), hooks);
    }
    return 0;
}
