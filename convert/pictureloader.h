#pragma once

#include <QImage>
#include <QString>

namespace glyphcaster {

// The largest picture the program decodes. The size is read from the file's header before
// decoding, so an oversized picture is refused at once instead of filling the memory.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// Loads a picture by its content (whatever its name's extension says), applies its EXIF
// orientation and composites transparent pixels over white. The result is 32-bit RGB.
// Throws Failure naming the path and the reason.
QImage LoadPicture(const QString& path);

// Composites a picture over white into 32-bit RGB; opaque pictures are only converted.
QImage OverWhite(const QImage& picture);

}  // namespace glyphcaster
