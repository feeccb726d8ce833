#pragma once

#include <QImage>
#include <QSize>

// Work on a picture's pixels that the program does on the thread that asks for it. The toolkit
// hands large conversions between formats and every smooth scaling of a large picture to its
// global thread pool and waits for them; that pool loses a task for good when it cannot start a
// thread (the address space or the threads used up), and the caller then waits for ever. No
// picture of ours goes that way: these do the same work without the pool.
namespace glyphcaster {

// The picture in another format: the toolkit's own conversion, a band of rows at a time, each
// band small enough for the toolkit to convert it on the calling thread (the pixels are those of
// one conversion of the whole). Null when memory runs out.
QImage ConvertedHere(const QImage& picture, QImage::Format format);

// The picture scaled smoothly to size, in 32-bit RGB (its caller composites transparency first):
// along each axis a pixel made smaller is the average of the pixels it covers, each weighted by
// how much of it it covers; one made larger is interpolated linearly between the two nearest.
// The same bytes on every machine. Null when memory runs out or the size is empty.
QImage ScaledSmoothly(const QImage& picture, const QSize& size);

}  // namespace glyphcaster
