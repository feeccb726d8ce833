#pragma once

#include <QByteArray>
#include <QImage>

#include "common/outcome.h"
#include "convert/sizechoice.h"

// Reducing a picture in this process, giving exactly the pixels the resize helpers leave in the
// working copy for the program's loader to read back (their BMP holds the same 8-bit RGB).
namespace glyphcaster {

// The helpers' general way, for any picture the toolkit reads: decoded at the reduced size where
// the format allows it, scaled smoothly otherwise, composited over white. The failure is the
// reason alone.
Outcome<QImage> ReducePicture(const QByteArray& bytes, int acrossPercent, int downPercent);

// The whole of what the helpers do for a reduction: JPEG's scaled decoding where it applies, the
// general way otherwise. The result is 32-bit RGB.
Outcome<QImage> LoadReduced(const QByteArray& bytes, Reduction reduction);

}  // namespace glyphcaster
