#pragma once

// Art as a terminal shows it: the bytes a converter writes (UTF-8 with ANSI colour escapes) read
// into the terminal's cells, each with its character and colours, as xterm reads them.
#include <QByteArray>
#include <QRgb>
#include <vector>

#include "art/glyphs.h"

namespace glyphcaster::bench {

// The colours a terminal starts with, and uses again after a reset.
struct TerminalColours {
    QRgb foreground = qRgb(255, 255, 255);
    QRgb background = qRgb(0, 0, 0);
};

using TerminalRows = std::vector<std::vector<SeenCell>>;

// The cells the bytes leave on a terminal that starts with these colours. Select Graphic
// Rendition sets the colours: 30-37, 90-97, 40-47, 100-107 (xterm's 16 colours), 38/48;5;N
// (xterm's 256), 38/48;2;R;G;B (24-bit, also with colons), 39, 49 and 0 back to the start,
// 7 and 27 reverse video; other attributes and escapes change nothing. With withColours false
// only reverse video counts, as on a terminal without colours. A line feed starts a new row, a
// carriage return goes back to its first column, a tab to the next multiple of 8; other control
// characters are ignored. Empty rows at the end (line ends after the art) are left out.
TerminalRows TerminalCellsOf(const QByteArray& bytes, TerminalColours start,
                             bool withColours = true);

}  // namespace glyphcaster::bench
