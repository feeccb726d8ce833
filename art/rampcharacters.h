#pragma once

// What a ramp's characters are, and the columns a terminal gives them.
#include <QByteArray>
#include <QList>
#include <QString>

#include "art/drawingstyle.h"

namespace glyphcaster {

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
