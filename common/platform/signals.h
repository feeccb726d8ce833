#pragma once

// Requests to stop (Ctrl-C, a termination request) turned into a flag that work can poll and a
// descriptor an event loop can watch, and standard error kept for the program's own messages.
// A port implements this file for its own system; docs/PORTING.md says how.
#include <atomic>
#include <cstdio>

namespace glyphcaster::platform {

// From now on an interrupt or termination request sets the flag and makes the descriptor
// readable, instead of ending the program; a second request ends it at once, by its signal.
// False when they cannot be caught.
bool CatchStopRequests();
// Set once a request came.
const std::atomic<bool>& StopRequested();
// Readable once a request came; -1 before CatchStopRequests or when it failed.
int StopRequestDescriptor();

// The program's messages go to a copy of standard error, returned here; standard error itself
// then goes nowhere, so libraries that print there say nothing. Standard error itself when that
// cannot be done.
std::FILE* StandardErrorForOurMessagesOnly();

}  // namespace glyphcaster::platform
