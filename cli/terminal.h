#pragma once

#include <QString>

#include "cli/clioptions.h"

// What the terminal a result is shown on can show, and the defaults that follow from it: the
// width of its window and its colours, by the conventions terminal programs rely on.
namespace glyphcaster::cli {

struct TerminalFacts {
    bool outputIsTerminal = false;  // standard output
    int columns = 0;                // of its window; 0 when unknown
    QString term;                   // $TERM
    QString colorTerm;              // $COLORTERM
    bool noColor = false;           // $NO_COLOR set and not empty
    int terminfoColours = -1;       // "colors" of TERM's terminfo entry; -1 without one
};

// Read from standard output and the environment.
TerminalFacts ReadTerminal();

// --colors auto: 24-bit where COLORTERM says so, none where NO_COLOR is set or TERM is dumb or
// unknown, else as many as the terminfo entry gives (256 or more: 256; 8 or 16: 16). Results
// that do not go to a terminal keep 24-bit colour.
ColourDepth AutoColourDepth(const CliOptions& options, const TerminalFacts& terminal);

// The columns when neither -w nor -s is given: the terminal's width for results shown on it,
// 160 for pages and ANSI files (a width browsers and terminals show), and one character per
// pixel for text files, the window's own result. 0 means one character per pixel.
int DefaultWidth(const CliOptions& options, const TerminalFacts& terminal);
inline constexpr int kShownWidth = 160;

// Settles what was left to the terminal: the width and the colours.
void ApplyTerminalDefaults(CliOptions& options, const TerminalFacts& terminal);

}  // namespace glyphcaster::cli
