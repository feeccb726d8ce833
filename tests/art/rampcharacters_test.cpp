// Tests of a ramp's characters as a reader sees them: grapheme clusters, terminal columns, cells.
#include <gtest/gtest.h>

#include <cstdint>

#include "art/rampcharacters.h"
#include "art/renderer.h"
#include "support/pictures.h"

namespace glyphcaster {
namespace {

using testing::Grey;
using testing::MakePicture;

// The columns of Unicode's East Asian Width (W and F: two), marks and joiners (none) and the rest
// (one, the ambiguous block characters among them, as terminals outside CJK locales give them).
TEST(RampCharacters, TheColumnsATerminalGivesACodePoint) {
    const struct {
        char32_t codePoint;
        int columns;
    } rows[] = {
        {U'a', 1},   {0x00E9, 1}, {0x00AD, 1}, {0x0301, 0},  {0x030A, 0},  {0x20DD, 0},
        {0x200D, 0}, {0x1160, 0}, {0x11A8, 0}, {0x1100, 2},  {0x3000, 2},  {0x3042, 2},
        {0x4E00, 2}, {0xAC00, 2}, {0xFF21, 2}, {0x1F600, 2}, {0x20000, 2}, {0x2588, 1},
        {0x2591, 1}, {0x2800, 1}, {0x303F, 1}, {0x1F1E9, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TerminalColumnsOf(row.codePoint), row.columns) << std::hex << std::uint32_t(row.codePoint);
}

// Code points stay the design's characters; as seen, a base with its marks is one, and each
// takes as many columns as the widest, the narrower ones filled with spaces. A mark alone is
// drawn on a no-break space, so it cannot join the character before it in a row.
TEST(RampCharacters, AsSeenTheyAreGraphemesFilledToTheWidestsColumns) {
    using Layout = RampLayout;
    const struct {
        const char* ramp;
        Layout layout;
        QStringList cells;
        int columns;
    } rows[] = {
        {" .e\u030A", Layout::CodePoints, {" ", ".", "e", "\u030A"}, 1},
        {" .e\u030A", Layout::AsSeen, {" ", ".", "e\u030A"}, 1},
        {"\u3000\u4E00\u4E8C", Layout::AsSeen, {"\u3000", "\u4E00", "\u4E8C"}, 2},
        {" \u4E00", Layout::AsSeen, {"  ", "\u4E00"}, 2},
        {"\u0301ab", Layout::AsSeen, {"\u00A0\u0301", "a", "b"}, 1},
        {"░▒▓█", Layout::AsSeen, {"░", "▒", "▓", "█"}, 1},
        // A flag is two regional indicators, one column each.
        {"\U0001F1E9\U0001F1EAx", Layout::AsSeen, {"\U0001F1E9\U0001F1EA", "x "}, 2},
    };
    for (const auto& row : rows) {
        const QString ramp = QString::fromUtf8(row.ramp);
        QList<QByteArray> cells;
        for (const QString& cell : row.cells) cells << cell.toUtf8();
        EXPECT_EQ(RampCells(ramp, row.layout), cells) << row.ramp;
        EXPECT_EQ(ColumnsPerCell(ramp, row.layout), row.columns) << row.ramp;
    }
}

// A row's cells start where a character of some width begins a whole number of cells: the marks
// after a base, and the spaces that fill a cell, belong to it.
TEST(RampCharacters, CellsOfARowStartAtTheirCharacters) {
    const struct {
        const char* row;
        int cells;
        QList<qsizetype> starts;
    } rows[] = {
        {"e\u030A.e\u030A", 3, {0, 3, 4}},
        {"\u4E00  \u4E8C", 3, {0, 3, 5}},
        {"a b ", 2, {0, 2}},
        {"  ", 1, {0}},
        {"\u00A0\u0301a", 2, {0, 4}},
        {"", 0, {}},
    };
    for (const auto& row : rows) {
        const QByteArray bytes(row.row);
        EXPECT_EQ(CellStartsAsSeen(bytes.constData(), bytes.size(), row.cells), row.starts)
            << row.row;
    }
}

// The ramp's rule picks the character by its position among the ramp's characters as the layout
// counts them. Black, grey 128 (b = 0.50196) and white with " .e̊": as seen L = 3, black k = 3
// "e̊", grey 3 - floor(0.50196 x 2) = 2 ".", white " "; as code points L = 4, black the ring
// alone, grey 4 - floor(0.50196 x 3) = 3 "e". With " 一" as seen (L = 2, two columns a cell)
// black and grey are "一", white two spaces.
TEST(RampCharacters, TheRampsRuleCountsTheLayoutsCharacters) {
    const QImage picture =
        MakePicture(4, 2, {{1, 1, qRgb(0, 0, 0)}, {2, 1, Grey(128)}, {3, 1, qRgb(255, 255, 255)}});
    const struct {
        const char* ramp;
        RampLayout layout;
        const char* text;
    } rows[] = {
        {" .e\u030A", RampLayout::AsSeen, "e\u030A. \r\n\r\n"},
        {" .e\u030A", RampLayout::CodePoints, "\u030Ae \r\n\r\n"},
        {" \u4E00", RampLayout::AsSeen, "\u4E00\u4E00  \r\n\r\n"},
    };
    for (const auto& row : rows) {
        RenderHooks hooks;
        const QString ramp = QString::fromUtf8(row.ramp);
        hooks.ramp = [ramp] { return ramp; };
        hooks.layout = row.layout;
        EXPECT_EQ(RenderText(picture, hooks).value(), QByteArray(row.text)) << row.ramp;
    }
}

}  // namespace
}  // namespace glyphcaster
