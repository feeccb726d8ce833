#pragma once

// The terminal the program's standard streams may be connected to, as plain functions over the
// system's calls (here POSIX on Linux). A port implements this file for its own system;
// docs/PORTING.md says how.
#include <optional>

namespace glyphcaster::platform {

bool StandardOutputIsATerminal();
bool StandardErrorIsATerminal();
// The width in columns of the terminal standard output shows on; nothing when it is none or
// does not say.
std::optional<int> StandardOutputColumns();

}  // namespace glyphcaster::platform
