#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <initializer_list>

namespace glyphcaster::testing {

// A picture of w x h pixels, white unless painted, with the given pixels set.
struct PixelAt {
    int x, y;
    QRgb colour;
};
QImage MakePicture(int width, int height, std::initializer_list<PixelAt> pixels = {});
// A 3 x 3 picture whose sampled pixels are black, white / white, grey 128: with the ramp
// " .:+H#W@" it renders as "@ " and " H" (SmallPictureText).
QImage SmallPicture();
inline const QByteArray kSmallPictureText = "@ \r\n H\r\n\r\n";
// A grey of the given channel value.
QRgb Grey(int value);
// Saves a picture as PNG at the path (any extension).
void SavePng(const QImage& picture, const QString& path);
// A PNG whose header announces the given size but holds no pixel data.
QByteArray PngHeaderClaiming(quint32 width, quint32 height);
// A JPEG of the picture carrying an EXIF block with the given orientation tag (1 to 8).
QByteArray JpegWithOrientation(const QImage& picture, int orientation);
// Writes an executable shell script.
void WriteScript(const QString& path, const QByteArray& body);

}  // namespace glyphcaster::testing
