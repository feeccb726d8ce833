// A libFuzzer target over the picture loader and the renderer: any bytes, as a picture file
// would hold them, must be refused with a Failure or decoded and rendered, never crash.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "common/failure.h"
#include "convert/pictureloader.h"
#include "convert/renderer.h"

namespace {
// Rendering is linear in the pixels; larger decoded pictures are checked for decoding only.
constexpr qint64 kRenderedPixels = 4'000'000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);  // finds the picture format plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QImage picture = glyphcaster::DecodePicture(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("fuzz input"));
        if (qint64(picture.width()) * picture.height() <= kRenderedPixels) {
            glyphcaster::RenderHooks hooks;
            hooks.ramp = [] { return QString::fromUtf8(" .:+H#W@\u2593"); };
            glyphcaster::RenderText(picture, hooks);
        }
    } catch (const glyphcaster::Failure&) {
        // refused: the expected answer to most inputs
    }
    return 0;
}
