#pragma once

#include <cstdint>
#include <string>

namespace glyphcaster {

// The largest picture the program decodes. The size is read from the file's header before
// decoding, so an oversized picture is refused at once instead of filling the memory.
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

inline bool IsTooLarge(std::int64_t width, std::int64_t height) {
    return width * height > kMaxPicturePixels;
}

// Why a picture of that size is refused, in the words of every report that refuses one.
inline std::string TooLargeReason(std::int64_t width, std::int64_t height) {
    return "it is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the " + std::to_string(kMaxPicturePixels / 1'000'000) +
           " megapixels this program converts";
}

// What a refused width is told with: the widest that draws the picture in that way (0: none).
inline std::string WidestWidthNote(std::int64_t widest) {
    if (widest <= 0) return "; no width draws this picture this way";
    return "; this picture is drawn at most " + std::to_string(widest) +
           " characters wide this way";
}

// Why a width is refused for a picture: its result, columns x rows characters (drawn from a
// picture scaled one pixel larger each way), would pass the limit; widest: the widest that
// would not.
inline std::string WidthTooLargeReason(std::int64_t columns, std::int64_t rows,
                                       std::int64_t widest) {
    return "at " + std::to_string(columns) + " characters wide its result would be " +
           std::to_string(columns) + " x " + std::to_string(rows) + " characters, more than the " +
           std::to_string(kMaxPicturePixels / 1'000'000) + " million this program converts" +
           WidestWidthNote(widest);
}

// Why a width is refused for art drawn from several pixels per character: the picture it is
// drawn from, width x height pixels, would pass the limit.
inline std::string WidthTooLargeForPartsReason(std::int64_t columns, std::int64_t width,
                                               std::int64_t height, std::int64_t widest) {
    return "at " + std::to_string(columns) + " characters wide its art would be drawn from " +
           std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels this program converts" +
           WidestWidthNote(widest);
}

// Why a picture the size limit allows could not be held: the memory ran out.
inline std::string NoMemoryReason(std::int64_t width, std::int64_t height) {
    return "there is not enough memory for a picture of " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels";
}

}  // namespace glyphcaster
