// The standard streams' consoles on Windows: the console API for what a terminal is, its width,
// its echo, and UTF-8 with colour codes on it.
#include "common/platform/terminals.h"

#include "common/platform/windows/win32.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>

namespace glyphcaster::platform {

namespace {
HANDLE StandardHandle(DWORD which) {
    return ::GetStdHandle(which);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(handle, &mode) != 0;
}

std::optional<int> ColumnsOf(HANDLE handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!IsConsole(handle) || !::GetConsoleScreenBufferInfo(handle, &info)) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns <= 0) return std::nullopt;
    return columns;
}

// The console this process is attached to, open for the moment of a question.
HANDLE OpenConsoleOutput() {
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}
}  // namespace

void PrepareConsoleOutput() {
    if (!IsConsole(StandardHandle(STD_OUTPUT_HANDLE)) &&
        !IsConsole(StandardHandle(STD_ERROR_HANDLE)))
        return;
    ::SetConsoleOutputCP(CP_UTF8);
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = StandardHandle(which);
        DWORD mode = 0;
        if (::GetConsoleMode(handle, &mode))
            ::SetConsoleMode(handle,
                             mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool StandardOutputIsATerminal() {
    return IsConsole(StandardHandle(STD_OUTPUT_HANDLE));
}

bool StandardErrorIsATerminal() {
    return IsConsole(StandardHandle(STD_ERROR_HANDLE));
}

bool StandardOutputIsAPipe() {
    return ::GetFileType(StandardHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE;
}

bool StandardOutputNeverWaits() {
    const HANDLE output = StandardHandle(STD_OUTPUT_HANDLE);
    if (::GetFileType(output) == FILE_TYPE_DISK) return true;
    // NUL is a character device that is no console.
    return ::GetFileType(output) == FILE_TYPE_CHAR && !IsConsole(output);
}

std::optional<int> StandardOutputColumns() {
    return ColumnsOf(StandardHandle(STD_OUTPUT_HANDLE));
}

bool ATerminalIsAtHand() {
    if (StandardErrorIsATerminal()) return true;
    const HANDLE console = OpenConsoleOutput();
    if (console == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(console);
    return true;
}

std::optional<int> TerminalAtHandColumns() {
    if (const std::optional<int> columns = ColumnsOf(StandardHandle(STD_ERROR_HANDLE)))
        return columns;
    const HANDLE console = OpenConsoleOutput();
    if (console == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<int> columns = ColumnsOf(console);
    ::CloseHandle(console);
    return columns;
}

void EndStandardOutput() {
    std::fflush(stdout);
    std::FILE* nowhere = std::freopen("NUL", "wb", stdout);
    (void)nowhere;
    ::SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
}

// A console or a file never holds a writer for long; a pipe whose reader stopped reading would,
// so only what its buffer has room for now goes to one.
void WriteToStandardOutputWithoutWaiting(const char* data, int size) {
    std::fflush(stdout);
    const HANDLE output = StandardHandle(STD_OUTPUT_HANDLE);
    if (::GetFileType(output) == FILE_TYPE_PIPE) {
        DWORD mode = PIPE_NOWAIT;
        if (!::SetNamedPipeHandleState(output, &mode, nullptr, nullptr)) return;
        DWORD written = 0;
        ::WriteFile(output, data, DWORD(size), &written, nullptr);
        mode = PIPE_WAIT;
        ::SetNamedPipeHandleState(output, &mode, nullptr, nullptr);
        return;
    }
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(output, data, DWORD(size), &written, nullptr) || written == 0) break;
        data += written;
        size -= int(written);
    }
}

namespace {
std::atomic<bool> echoStopped{false};
DWORD inputModeBefore = 0;
}  // namespace

// The console echoes typed keys only in its line mode's input; that echo stops while art is drawn.
bool StopEchoOnOutputTerminal() {
    if (echoStopped.load() || !StandardOutputIsATerminal()) return false;
    const HANDLE input = StandardHandle(STD_INPUT_HANDLE);
    if (!::GetConsoleMode(input, &inputModeBefore) || !(inputModeBefore & ENABLE_ECHO_INPUT))
        return false;
    if (!::SetConsoleMode(input, inputModeBefore & ~DWORD(ENABLE_ECHO_INPUT))) return false;
    echoStopped.store(true);
    return true;
}

void RestoreEchoOnOutputTerminal() {
    if (!echoStopped.exchange(false)) return;
    ::SetConsoleMode(StandardHandle(STD_INPUT_HANDLE), inputModeBefore);
}

// The console shows what the program writes as UTF-8 once PrepareConsoleOutput has set its code
// page; elsewhere (a file, a pipe) the program's bytes are UTF-8 as on other systems.
QByteArray LocaleCharacterSet() {
    const UINT page = ::GetConsoleOutputCP();
    if (page == 0 || page == CP_UTF8) return QByteArrayLiteral("UTF-8");
    return "CP" + QByteArray::number(uint(page));
}

}  // namespace glyphcaster::platform
