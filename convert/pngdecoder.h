#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "common/outcome.h"

// The toolkit's PNG reader (Qt 6.4) scrambles one kind of PNG: 16 bits per channel RGB with a
// transparent colour (a tRNS chunk); its channels and alpha come out shifted. Those pictures are
// decoded here with libpng; every other PNG stays with the toolkit.
namespace glyphcaster {

bool IsPngTheToolkitMisreads(const QByteArray& bytes);

// Decodes such a picture as the toolkit means 16-bit pictures: Format_RGBA64, not premultiplied,
// the transparent colour given alpha 0, the file's gamma not applied. A failure's description is
// the reason alone.
Outcome<QImage> DecodeRgb16WithTransparentColour(const QByteArray& bytes);

}  // namespace glyphcaster
