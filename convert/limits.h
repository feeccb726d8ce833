#pragma once

#include <cstdint>

namespace glyphcaster {

// The largest picture the program decodes. The size is read from the file's header before
// decoding, so an oversized picture is refused at once instead of filling the memory.
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

}  // namespace glyphcaster
