#pragma once

#include <QMap>
#include <QString>

#include "cli/clioptions.h"

// What the terminal a result is shown on can show, and the defaults that follow from it: the
// width of its window and its colours, by the conventions terminal programs rely on.
namespace glyphcaster::cli {

struct TerminalFacts {
    bool outputIsTerminal = false;  // standard output
    bool outputIsPipe = false;      // standard output, to a pager say
    // A terminal the user sits at while standard output goes elsewhere: standard error's or the
    // controlling one.
    bool terminalAtHand = false;
    int columns = 0;                    // of the terminal art is shown on; 0 when unknown
    int columnsVariable = 0;            // $COLUMNS; 0 when unset or no number
    QString term;                       // $TERM
    QString colorTerm;                  // $COLORTERM
    bool noColor = false;               // $NO_COLOR set and not empty
    int terminfoColours = -1;           // "colors" of TERM's terminfo entry; -1 without one
    bool errorIsTerminal = false;       // standard error: a person reads the messages
    QByteArray characterSet = "UTF-8";  // of the user's locale, which the terminal shows
    // terminfo's flag for 24-bit colour: RGB (or "colors" of 2^24), or tmux's Tc.
    bool terminfoDirectColour = false;
    // The variables terminals set for their programs that are set here (XTERM_VERSION,
    // VTE_VERSION, KONSOLE_VERSION, KITTY_WINDOW_ID, WT_SESSION, TERM_PROGRAM, TMUX, ...;
    // TerminalVariableNames), by name.
    QMap<QString, QString> terminalVariables = {};
    // The height over the width of the terminal's character cells, where it tells its size in
    // pixels; 0 where it does not.
    double cellRatio = 0;
};

// The variables ReadTerminal keeps in terminalVariables.
const QStringList& TerminalVariableNames();

// Whether the terminal shows 24-bit colour though COLORTERM does not say so: TERM names a
// terminal that does (xterm-kitty, foot, alacritty, wezterm, a "-direct" entry), its terminfo
// entry has the RGB or Tc flag, or the terminal's own variables name one that does (xterm from
// patch 331, VTE from 0.36, Konsole, kitty, Alacritty, WezTerm, iTerm2 from 3, Windows
// Terminal). Inside tmux the variables of the terminal tmux runs in count (tmux brings 24-bit
// colour to that terminal or turns it into the nearest of its own); inside screen only its
// terminfo entry does (screen shows no 24-bit colour of its own).
bool ShowsTrueColour(const TerminalFacts& terminal);

// Read from the standard streams, the controlling terminal and the environment (before the
// program takes standard error for its own messages).
TerminalFacts ReadTerminal();

// Whether results sent to standard output are seen on a terminal: it is one, or a pipe (to a
// pager, say) while the user sits at a terminal.
bool ShownOnATerminal(const CliOptions& options, const TerminalFacts& terminal);

// --colors auto: for results shown on a terminal, none where NO_COLOR is set, 24-bit where
// COLORTERM says so, none where TERM is dumb or unknown, 24-bit where ShowsTrueColour, else as
// many as the terminfo entry gives (256 or more: 256; 16 to 255: 16; 8 to 15: 8). Anywhere else
// 24-bit colour, but none in a pipe where NO_COLOR is set.
ColourDepth AutoColourDepth(const CliOptions& options, const TerminalFacts& terminal);

// The columns when neither -w nor -s is given: for results shown on a terminal, its width (or
// $COLUMNS where it does not say); otherwise the format's own (formats.h): one character per
// pixel for text, the window's own result, and 160 for pages and ANSI text, a width browsers and
// terminals show. 0 means one character per pixel.
int DefaultWidth(const CliOptions& options, const TerminalFacts& terminal);

// Settles what was left to the terminal: the width, the colours, and for art shown on it the
// cell ratio, where the terminal tells its cells' size in pixels.
void ApplyTerminalDefaults(CliOptions& options, const TerminalFacts& terminal);

// Why art shown on a terminal whose locale is not UTF-8 is refused, in one line: its characters
// beyond ASCII (blocks, braille, a ramp's) would come out as other characters or as control
// codes. Empty when the art can be shown (or goes to files, which are UTF-8 always).
QString CharactersTheTerminalCannotShow(const CliOptions& options, const TerminalFacts& terminal);

// The line said to a person (standard error a terminal) when standard output is a pipe but the
// results go to files (no -o): where they go, and how to have them in the pipe. Empty otherwise.
QString WhereTheResultsGoInsteadOfThePipe(const CliOptions& options, const TerminalFacts& terminal);

}  // namespace glyphcaster::cli
