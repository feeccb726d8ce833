// The standard streams' terminals over POSIX: isatty and the window size.
#include "common/platform/terminals.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace glyphcaster::platform {

bool StandardOutputIsATerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool StandardErrorIsATerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<int> StandardOutputColumns() {
    winsize size{};
    if (!StandardOutputIsATerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 ||
        size.ws_col == 0)
        return std::nullopt;
    return int(size.ws_col);
}

}  // namespace glyphcaster::platform
