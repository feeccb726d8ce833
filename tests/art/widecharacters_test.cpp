// The last code point of each of Unicode's ranges of wide and fullwidth characters: a terminal
// gives every one of them two columns, so the cells of a width are as wide as the columns asked.
#include <gtest/gtest.h>

#include <cstdint>

#include "art/rampcharacters.h"

namespace glyphcaster {
namespace {

// The ranges of East Asian Width W and F of Unicode 14 (EastAsianWidth.txt), each run of
// characters ended by its last; then the ends of the blocks kept for ideographs, whose code
// points not yet given a character are wide too (U+FAFF, U+2FFFD, U+3FFFD). U+16FE4 is a
// nonspacing mark, drawn over the character before it: no columns of its own.
TEST(WideCharacters, TheLastCodePointOfEveryWideRangeTakesTwoColumns) {
    const struct {
        char32_t codePoint;
        int columns;
    } ends[] = {
        {0x115F, 2},  {0x231B, 2},  {0x232A, 2},  {0x23EC, 2},  {0x23F0, 2},  {0x23F3, 2},
        {0x25FE, 2},  {0x2615, 2},  {0x2653, 2},  {0x267F, 2},  {0x2693, 2},  {0x26A1, 2},
        {0x26AB, 2},  {0x26BE, 2},  {0x26C5, 2},  {0x26CE, 2},  {0x26D4, 2},  {0x26EA, 2},
        {0x26F3, 2},  {0x26F5, 2},  {0x26FA, 2},  {0x26FD, 2},  {0x2705, 2},  {0x270B, 2},
        {0x2728, 2},  {0x274C, 2},  {0x274E, 2},  {0x2755, 2},  {0x2757, 2},  {0x2797, 2},
        {0x27B0, 2},  {0x27BF, 2},  {0x2B1C, 2},  {0x2B50, 2},  {0x2B55, 2},  {0x2E99, 2},
        {0x2EF3, 2},  {0x2FD5, 2},  {0x2FFB, 2},  {0x303E, 2},  {0x3096, 2},  {0x30FF, 2},
        {0x312F, 2},  {0x318E, 2},  {0x31E3, 2},  {0x321E, 2},  {0x3247, 2},  {0x4DBF, 2},
        {0xA48C, 2},  {0xA4C6, 2},  {0xA97C, 2},  {0xD7A3, 2},  {0xFA6D, 2},  {0xFAD9, 2},
        {0xFAFF, 2},  {0xFE19, 2},  {0xFE52, 2},  {0xFE66, 2},  {0xFE6B, 2},  {0xFF60, 2},
        {0xFFE6, 2},  {0x16FE4, 0}, {0x16FF1, 2}, {0x187F7, 2}, {0x18CD5, 2}, {0x18D08, 2},
        {0x1AFF3, 2}, {0x1AFFB, 2}, {0x1AFFE, 2}, {0x1B122, 2}, {0x1B152, 2}, {0x1B167, 2},
        {0x1B2FB, 2}, {0x1F004, 2}, {0x1F0CF, 2}, {0x1F18E, 2}, {0x1F19A, 2}, {0x1F202, 2},
        {0x1F23B, 2}, {0x1F248, 2}, {0x1F251, 2}, {0x1F265, 2}, {0x1F320, 2}, {0x1F335, 2},
        {0x1F37C, 2}, {0x1F393, 2}, {0x1F3CA, 2}, {0x1F3D3, 2}, {0x1F3F0, 2}, {0x1F3F4, 2},
        {0x1F43E, 2}, {0x1F440, 2}, {0x1F4FC, 2}, {0x1F53D, 2}, {0x1F54E, 2}, {0x1F567, 2},
        {0x1F57A, 2}, {0x1F596, 2}, {0x1F5A4, 2}, {0x1F64F, 2}, {0x1F6C5, 2}, {0x1F6CC, 2},
        {0x1F6D2, 2}, {0x1F6D7, 2}, {0x1F6DF, 2}, {0x1F6EC, 2}, {0x1F6FC, 2}, {0x1F7EB, 2},
        {0x1F7F0, 2}, {0x1F93A, 2}, {0x1F945, 2}, {0x1F9FF, 2}, {0x1FA74, 2}, {0x1FA7C, 2},
        {0x1FA86, 2}, {0x1FAAC, 2}, {0x1FABA, 2}, {0x1FAC5, 2}, {0x1FAD9, 2}, {0x1FAE7, 2},
        {0x1FAF6, 2}, {0x2A6DF, 2}, {0x2B738, 2}, {0x2B81D, 2}, {0x2CEA1, 2}, {0x2EBE0, 2},
        {0x2FA1D, 2}, {0x2FFFD, 2}, {0x3134A, 2}, {0x3FFFD, 2},
    };
    for (const auto& end : ends)
        EXPECT_EQ(TerminalColumnsOf(end.codePoint), end.columns)
            << "U+" << std::hex << std::uppercase << std::uint32_t(end.codePoint);
}

}  // namespace
}  // namespace glyphcaster
