// Tests of converters' output read into a terminal's cells: the colour escapes each converter
// writes, and where characters land.
#include <gtest/gtest.h>

#include "bench/terminalart.h"

namespace glyphcaster::bench {
namespace {

const TerminalColours kDark;  // white on black
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

struct Expected {
    char32_t character;
    QRgb ink, paper;
};

void ExpectRow(const std::vector<SeenCell>& row, const std::vector<Expected>& expected,
               const char* what) {
    ASSERT_EQ(row.size(), expected.size()) << what;
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(uint(row[i].character), uint(expected[i].character)) << what << " cell " << i;
        EXPECT_EQ(row[i].ink, expected[i].ink) << what << " cell " << i << " ink";
        EXPECT_EQ(row[i].paper, expected[i].paper) << what << " cell " << i << " paper";
    }
}

// Each form of colour a converter writes sets the cell's colours: 24-bit (chafa, jp2a, ours),
// with colons too; xterm's 256 (cube 196 is 5,0,0 = pure red; 21 is 0,0,5 = pure blue; grey 244
// is 8 + 10 x 12); libcaca's 16 with the bright codes after the plain ones, which win;
// reverse video swaps ink and paper; 0, 39 and 49 go back to the terminal's own colours.
TEST(TerminalArt, EachFormOfColourSetsTheCell) {
    const struct {
        const char* bytes;
        std::vector<Expected> cells;
    } cases[] = {
        {"\x1b[38;2;10;20;30;48;2;40;50;60mA\x1b[0mB",
         {{U'A', qRgb(10, 20, 30), qRgb(40, 50, 60)}, {U'B', kWhite, kBlack}}},
        {"\x1b[38:2::1:2:3mC\x1b[38:2:4:5:6mD",
         {{U'C', qRgb(1, 2, 3), kBlack}, {U'D', qRgb(4, 5, 6), kBlack}}},
        {"\x1b[38;5;196;48;5;244mE\x1b[38;5;21mF",
         {{U'E', qRgb(255, 0, 0), qRgb(128, 128, 128)},
          {U'F', qRgb(0, 0, 255), qRgb(128, 128, 128)}}},
        {"\x1b[0;1;30;90;47m%\x1b[0;37;5;40;100m@",
         {{U'%', qRgb(127, 127, 127), qRgb(229, 229, 229)},
          {U'@', qRgb(229, 229, 229), qRgb(127, 127, 127)}}},
        {"\x1b[31;7mR\x1b[27mN\x1b[39mW\x1b[44mb\x1b[49mk",
         {{U'R', kBlack, qRgb(205, 0, 0)},
          {U'N', qRgb(205, 0, 0), kBlack},
          {U'W', kWhite, kBlack},
          {U'b', kWhite, qRgb(0, 0, 238)},
          {U'k', kWhite, kBlack}}},
        {"\x1b[38;2;9;9;9m\x1b[mZ", {{U'Z', kWhite, kBlack}}},
    };
    for (const auto& c : cases) {
        const TerminalRows rows = TerminalCellsOf(c.bytes, kDark);
        ASSERT_EQ(rows.size(), 1u) << c.bytes;
        ExpectRow(rows[0], c.cells, c.bytes);
    }
}

// Line feeds start rows, a carriage return overwrites from the first column, a tab goes to the
// next multiple of 8 (the cells passed over blank); escapes that are no colour (the cursor
// hidden, a window title), other control characters and empty lines after the art (ours ends
// its text with one) leave no cell.
TEST(TerminalArt, CharactersLandWhereATerminalPutsThem) {
    const TerminalRows rows = TerminalCellsOf(
        "\x1b[?25l\x1b]0;title\x07"
        "ab\r\nc\x07\xe2\xa3\xbf\n\tx\nabc\rX\r\n\r\n",
        kDark);
    ASSERT_EQ(rows.size(), 4u);
    ExpectRow(rows[0], {{U'a', kWhite, kBlack}, {U'b', kWhite, kBlack}}, "first");
    ExpectRow(rows[1], {{U'c', kWhite, kBlack}, {U'\u28FF', kWhite, kBlack}}, "braille");
    std::vector<Expected> tabbed(8, {U' ', kWhite, kBlack});
    tabbed.push_back({U'x', kWhite, kBlack});
    ExpectRow(rows[2], tabbed, "tab");
    ExpectRow(rows[3], {{U'X', kWhite, kBlack}, {U'b', kWhite, kBlack}, {U'c', kWhite, kBlack}},
              "carriage return");
}

// Without colours (a monochrome terminal) colour codes change nothing, reverse video still does.
TEST(TerminalArt, WithoutColoursOnlyReverseVideoCounts) {
    const TerminalColours page{kBlack, kWhite};
    const TerminalRows rows =
        TerminalCellsOf("\x1b[38;2;10;20;30;41mA\x1b[7mB\x1b[0mC", page, false);
    ASSERT_EQ(rows.size(), 1u);
    ExpectRow(rows[0], {{U'A', kBlack, kWhite}, {U'B', kWhite, kBlack}, {U'C', kBlack, kWhite}},
              "mono");
}

}  // namespace
}  // namespace glyphcaster::bench
