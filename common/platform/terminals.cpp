// The standard streams' terminals over POSIX: isatty and the window size.
#include "common/platform/terminals.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace glyphcaster::platform {

bool StandardOutputIsATerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool StandardErrorIsATerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

namespace {
std::optional<int> ColumnsOf(int fd) {
    winsize size{};
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return int(size.ws_col);
}

// This process's controlling terminal, open for the moment of a question; -1 without one.
int OpenControllingTerminal() {
    return ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}
}  // namespace

bool StandardOutputIsAPipe() {
    struct stat info {};
    return ::fstat(STDOUT_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::optional<int> StandardOutputColumns() {
    return ColumnsOf(STDOUT_FILENO);
}

bool ATerminalIsAtHand() {
    if (StandardErrorIsATerminal()) return true;
    const int terminal = OpenControllingTerminal();
    if (terminal < 0) return false;
    ::close(terminal);
    return true;
}

std::optional<int> TerminalAtHandColumns() {
    if (const std::optional<int> columns = ColumnsOf(STDERR_FILENO)) return columns;
    const int terminal = OpenControllingTerminal();
    if (terminal < 0) return std::nullopt;
    const std::optional<int> columns = ColumnsOf(terminal);
    ::close(terminal);
    return columns;
}

void EndStandardOutput() {
    std::fflush(stdout);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    ::dup2(nowhere, STDOUT_FILENO);
    ::close(nowhere);
}

void WriteToStandardOutputWithoutWaiting(const char* data, int size) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return;
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(size));
        if (written <= 0) break;
        data += written;
        size -= int(written);
    }
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
}

}  // namespace glyphcaster::platform
