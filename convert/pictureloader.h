#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <optional>

#include "common/outcome.h"
#include "convert/limits.h"

namespace glyphcaster {

// Loads a picture by its content (whatever its name's extension says), applies its EXIF
// orientation and composites transparent pixels over white. The result is 32-bit RGB. Only a
// regular file is read, opened without waiting. The failure is the reason alone.
Outcome<QImage> ReadPicture(const QString& path);
// The bytes of a picture file, and the picture from bytes already read: the two halves of
// ReadPicture.
Outcome<QByteArray> ReadPictureBytes(const QString& path);
Outcome<QImage> DecodePictureBytes(const QByteArray& bytes);

// The size of an upright baseline-or-progressive JPEG from its header, which a scaled decoding can
// shrink; nothing for any other picture.
std::optional<QSize> ScalableJpegSize(const QByteArray& bytes);
// DecodePictureBytes, doing less work where the picture is only needed at least `needed` large:
// a JPEG of ScalableJpegSize is decoded by libjpeg-turbo at the smallest of its scales (1/8,
// 1/4, 3/8, ...) that still gives that many pixels across and down. Anything else is whole.
Outcome<QImage> DecodePictureBytesAtLeast(const QByteArray& bytes, const QSize& needed);

// The bytes a file's start must hold for BeginsAsAPicture to tell.
inline constexpr qsizetype kPictureSignatureBytes = 18;
// Whether a file's first bytes are those of a PNG, JPEG, GIF, BMP, TIFF or WebP picture: marks no
// text (nor page, nor art) begins with.
bool BeginsAsAPicture(const QByteArray& start);

// Why the file at path is no picture to read, judged by its start and its size alone as reading
// it judges them (a video named "video.jpg", a file larger than any picture): nothing when it may
// be one. For a copy of it that would be read later.
std::optional<QString> RefusalOfPictureFile(const QString& path);

// The file name extensions of the picture types the loader reads ("bmp", "jpeg", "jpg", ...),
// sorted.
QStringList PictureFileExtensions();

// Prepares a reader for a picture file: the format comes from the file's first bytes (a name's
// extension may lie), EXIF orientation applies, and Qt's allocation limit gives way to ours.
// Common formats are recognised from their signature, so no other decoder has to be loaded
// to look at the file. Whether the reader can read the picture (its errorString says why not).
// Throws when memory runs out, and Failure for every reader after that (see the source).
bool PrepareReader(QImageReader& reader);

// Why a picture's bytes end before the picture does, where its format tells without decoding: a
// JPEG whose last scan has no end marker after it, a BMP shorter than its rows, a GIF that ends
// inside a block. The toolkit's readers fill what is missing with grey or black rows (or, in an
// interlaced GIF, rows of earlier passes) and call the picture read. Nothing when the bytes are
// whole, or when the format says too little to tell (the decoder judges then).
std::optional<QString> TruncationOf(const QByteArray& bytes);
// The reason a picture cut short is refused with.
QString TruncatedReason(const QString& why);

// Why a prepared reader could not read the picture of the size it announced.
QString ReadFailure(const QImageReader& reader, const QSize& announced);

// Composites a picture over white into 32-bit RGB; opaque pictures are only converted.
QImage OverWhite(const QImage& picture);

}  // namespace glyphcaster
