#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the two resize helpers share, without any toolkit: their arguments, their exit codes,
// JPEG reduction by scaled decoding, and the file replace through the program's safe writer.
//
//   glyphcaster-resize -resize 50% 50% FILE
//
// Exit codes: 0 done; 2 wrong arguments; 3 the picture cannot be read (it is no picture the
// program reads, or too large), with the reason alone on standard error; 4 the result cannot be
// written.
namespace glyphcaster::resizehelper {

inline constexpr int kDone = 0;
inline constexpr int kWrongArguments = 2;
inline constexpr int kUnreadable = 3;
inline constexpr int kUnwritable = 4;

struct Request {
    int across = 100;  // percent of the width
    int down = 100;    // percent of the height
    std::string path;
};

// The request, or empty after printing what is wrong with the arguments.
std::optional<Request> ParseArguments(int argc, char* argv[], const char* programName);

// Prints the message on standard error and returns the code, for "return Fail(...)".
int Fail(int code, const std::string& message);

// Reduced length, rounded up as JPEG's scaled decoding rounds: 41 halves to 21.
int ScaledLength(int length, int percent);

// A JPEG reduced by an eighth-step (50%, 25%, ...) through scaled decoding, turned upright by
// its EXIF orientation, as a top-down 24-bit BMP. Empty for anything scaled decoding does not
// take (not a JPEG, another percentage, CMYK); failure names a picture that is too large.
std::optional<std::vector<unsigned char>> ReduceJpegToBmp(const std::vector<std::uint8_t>& jpeg,
                                                          const Request& request,
                                                          std::string& failure);

// The whole of a regular file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Replaces the file with the bytes through the safe writer; false with the reason on failure.
bool ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes,
                 std::string& reason);

}  // namespace glyphcaster::resizehelper
