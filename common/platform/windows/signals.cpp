// Stop requests and standard error on Windows: a console control handler with a self-pipe (an
// anonymous pipe, so that the descriptor is one the C library and ReadSome know), and a copy of
// standard error's handle.
#include "common/platform/signals.h"

#include "common/platform/terminals.h"
#include "common/platform/windows/win32.h"

#include <fcntl.h>
#include <io.h>

namespace glyphcaster::platform {

namespace {
HANDLE stopWriter = nullptr;
int stopReader = -1;
std::atomic<bool> stopRequested{false};

// Runs on a thread of its own that the system starts. A second request is not asked twice: the
// next handler, the system's, ends the program at once.
BOOL WINAPI OnStopRequest(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    if (stopRequested.exchange(true)) {
        RestoreEchoOnOutputTerminal();
        return FALSE;
    }
    const char byte = 1;
    DWORD written = 0;
    ::WriteFile(stopWriter, &byte, 1, &written, nullptr);
    return TRUE;
}
}  // namespace

bool CatchStopRequests() {
    HANDLE reader = nullptr;
    if (!::CreatePipe(&reader, &stopWriter, nullptr, 0)) return false;
    stopReader = win32::DescriptorOf(reader, _O_RDONLY | _O_BINARY);
    if (stopReader < 0) return false;
    return ::SetConsoleCtrlHandler(OnStopRequest, TRUE) != 0;
}

const std::atomic<bool>& StopRequested() {
    return stopRequested;
}

int StopRequestDescriptor() {
    return stopReader;
}

std::FILE* StandardErrorForOurMessagesOnly() {
    const int ours = ::_dup(2);
    std::FILE* stream = ours >= 0 ? ::_fdopen(ours, "wb") : nullptr;
    if (!stream) {
        if (ours >= 0) ::_close(ours);
        return stderr;
    }
    std::FILE* nowhere = std::freopen("NUL", "wb", stderr);
    (void)nowhere;
    ::SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
    return stream;
}

}  // namespace glyphcaster::platform
