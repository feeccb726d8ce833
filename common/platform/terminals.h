#pragma once

// The terminal the program's standard streams may be connected to, as plain functions over the
// system's calls (here POSIX on Linux). A port implements this file for its own system;
// docs/PORTING.md says how.
#include <QByteArray>
#include <optional>

namespace glyphcaster::platform {

#ifdef _WIN32
// Makes the console the program's standard streams show on take UTF-8 and colour codes, as
// terminals elsewhere do (a console is left as it was when neither stream is one).
void PrepareConsoleOutput();
#endif

bool StandardOutputIsATerminal();
bool StandardErrorIsATerminal();
// True when standard output is a pipe (to a pager, say) or a socket.
bool StandardOutputIsAPipe();
// True when a write to standard output never waits for a reader: a regular file, or /dev/null.
bool StandardOutputNeverWaits();
// The width in columns of the terminal standard output shows on; nothing when it is none or
// does not say.
std::optional<int> StandardOutputColumns();
// The terminal the user sits at while standard output goes elsewhere: standard error's, or this
// process's controlling terminal. Its width in columns, and whether there is one at all.
bool ATerminalIsAtHand();
std::optional<int> TerminalAtHandColumns();
// The size in pixels of a character cell of the terminal standard output shows on (else of the
// one at hand), where the terminal tells its window's size in pixels; nothing where it does not.
struct CellPixels {
    int width = 0;
    int height = 0;
};
std::optional<CellPixels> TerminalCellPixels();
// Writes what it can of the bytes to standard output without ever waiting (a reader that stopped
// reading must not hold the program); what does not fit now is dropped.
void WriteToStandardOutputWithoutWaiting(const char* data, int size);
// Ends standard output: what is buffered goes, and its reader (a pager) sees the end; writes to it
// afterwards go nowhere.
void EndStandardOutput();

// While art is drawn on the terminal standard output is, what the user types (Ctrl-C's "^C"
// among it) is not echoed: a terminal echoes a key the moment it is pressed, wherever the output
// has come to, and would cut a colour code in two; nor does Ctrl-C make the terminal throw away
// the art queued for it (which would cut one too). Only the terminal's foreground job changes
// it; false when nothing was changed.
bool StopEchoOnOutputTerminal();
// Puts the echo back as it was; safe in a signal handler, and more than once.
void RestoreEchoOnOutputTerminal();

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) as the C library names it:
// "UTF-8", "ANSI_X3.4-1968" for the C locale or one that is not installed, "ISO-8859-1", ...
QByteArray LocaleCharacterSet();

}  // namespace glyphcaster::platform
