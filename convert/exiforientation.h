#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// EXIF orientation of JPEG pictures, without any toolkit: the resize helper's JPEG path uses it.
namespace glyphcaster {

// The orientation tag (1 to 8) of a JPEG file's EXIF block; 1 when there is none.
int JpegExifOrientation(const std::uint8_t* data, std::size_t size);

// Turns a picture of 3-byte pixels (rows of width * 3 bytes, no padding) upright for the given
// orientation; width and height are updated (orientations 5 to 8 swap them).
std::vector<std::uint8_t> ApplyOrientation(const std::vector<std::uint8_t>& pixels, int& width,
                                           int& height, int orientation);

}  // namespace glyphcaster
