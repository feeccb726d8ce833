// The standard streams' terminals over POSIX: isatty, the window size, the echo, the locale.
#include "common/platform/terminals.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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

bool StandardOutputNeverWaits() {
    struct stat info {};
    struct stat null {};
    if (::fstat(STDOUT_FILENO, &info) != 0) return false;
    return S_ISREG(info.st_mode) || (S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 &&
                                     S_ISCHR(null.st_mode) && info.st_rdev == null.st_rdev);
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

namespace {
std::optional<CellPixels> CellPixelsOf(int fd) {
    winsize size{};
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
        size.ws_row == 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0)
        return std::nullopt;
    return CellPixels{size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}
}  // namespace

std::optional<CellPixels> TerminalCellPixels() {
    if (StandardOutputIsATerminal()) return CellPixelsOf(STDOUT_FILENO);
    if (const std::optional<CellPixels> cell = CellPixelsOf(STDERR_FILENO)) return cell;
    const int terminal = OpenControllingTerminal();
    if (terminal < 0) return std::nullopt;
    const std::optional<CellPixels> cell = CellPixelsOf(terminal);
    ::close(terminal);
    return cell;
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

namespace {
// The terminal whose echo was stopped (a descriptor of its own: standard output may be ended
// before the echo is put back) and its settings before; -1 while the echo is as it was.
std::atomic<int> echoStoppedOn{-1};
termios echoBefore{};
}  // namespace

bool StopEchoOnOutputTerminal() {
    if (echoStoppedOn.load() >= 0 || ::isatty(STDOUT_FILENO) != 1) return false;
    // A job in the background changing the terminal would be stopped, and must not change it.
    if (::tcgetpgrp(STDOUT_FILENO) != ::getpgrp()) return false;
    if (::tcgetattr(STDOUT_FILENO, &echoBefore) != 0 || (echoBefore.c_lflag & ECHO) == 0)
        return false;
    const int terminal = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0) return false;
    termios quiet = echoBefore;
    // NOFLSH: Ctrl-C would otherwise make the terminal throw away the art queued for it, cutting
    // a colour code in two, which no reset written after it can end.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= tcflag_t(NOFLSH);
    // TCSANOW: the art waiting to be drawn is not waited for.
    if (::tcsetattr(terminal, TCSANOW, &quiet) != 0) {
        ::close(terminal);
        return false;
    }
    echoStoppedOn.store(terminal);
    return true;
}

void RestoreEchoOnOutputTerminal() {
    const int terminal = echoStoppedOn.exchange(-1);
    if (terminal < 0) return;
    ::tcsetattr(terminal, TCSANOW, &echoBefore);
    ::close(terminal);
}

QByteArray LocaleCharacterSet() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    // A locale that is not installed leaves programs in the C locale.
    if (user == locale_t(0)) return QByteArrayLiteral("ANSI_X3.4-1968");
    const QByteArray set(::nl_langinfo_l(CODESET, user));
    ::freelocale(user);
    return set;
}

}  // namespace glyphcaster::platform
