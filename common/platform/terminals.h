#pragma once

// The terminal the program's standard streams may be connected to, as plain functions over the
// system's calls (here POSIX on Linux). A port implements this file for its own system;
// docs/PORTING.md says how.
#include <optional>

namespace glyphcaster::platform {

bool StandardOutputIsATerminal();
bool StandardErrorIsATerminal();
// True when standard output is a pipe (to a pager, say) or a socket.
bool StandardOutputIsAPipe();
// The width in columns of the terminal standard output shows on; nothing when it is none or
// does not say.
std::optional<int> StandardOutputColumns();
// The terminal the user sits at while standard output goes elsewhere: standard error's, or this
// process's controlling terminal. Its width in columns, and whether there is one at all.
bool ATerminalIsAtHand();
std::optional<int> TerminalAtHandColumns();
// Writes what it can of the bytes to standard output without ever waiting (a reader that stopped
// reading must not hold the program); what does not fit now is dropped.
void WriteToStandardOutputWithoutWaiting(const char* data, int size);
// Ends standard output: what is buffered goes, and its reader (a pager) sees the end; writes to it
// afterwards go nowhere.
void EndStandardOutput();

}  // namespace glyphcaster::platform
