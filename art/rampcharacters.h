#pragma once

// What a ramp's characters are, and the columns a terminal gives them.
#include <QByteArray>
#include <QList>
#include <QString>

namespace glyphcaster {

// How the characters of a ramp are counted and laid out in cells:
// - CodePoints: each Unicode code point is a character and takes a cell of its own (the design's
//   rule, kept for art of one character per pixel: its results stay as they always were);
// - AsSeen: each character is what a reader sees as one (a base with its marks, a grapheme
//   cluster), and a cell is as many terminal columns as the ramp's widest character (2 for East
//   Asian wide ones), a narrower character followed by spaces, so a width counts columns.
enum class RampLayout { CodePoints, AsSeen };

// The terminal columns of a code point: 0 for one drawn over the character before it (a mark, a
// joiner, a Hangul vowel or final consonant jamo), 2 for an East Asian wide or fullwidth one
// (ideographs, kana, Hangul syllables, fullwidth forms, most emoji), 1 for any other.
int TerminalColumnsOf(char32_t codePoint);

// The ramp's characters in UTF-8, lightest first, each as a cell of the layout writes it.
QList<QByteArray> RampCells(const QString& ramp, RampLayout layout);

// The terminal columns each cell takes in the layout: 1 for code points; for characters as seen,
// the widest character's, and at least 1.
int ColumnsPerCell(const QString& ramp, RampLayout layout);

// Where the cells of one row of art laid out AsSeen begin (each byte offset from the row's
// start, in order), given how many cells it has: every cell is as many columns as the row's
// columns over its cells, and starts at a character of some width that begins a whole number of
// cells; the marks and spaces after it belong to it. Rows of other art have a cell per code
// point.
QList<qsizetype> CellStartsAsSeen(const char* row, qsizetype size, int cells);

}  // namespace glyphcaster
