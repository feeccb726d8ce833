// Stop requests and standard error on Linux: sigaction with a self-pipe, dup of descriptor 2.
#include "common/platform/signals.h"

#include "common/platform/terminals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace glyphcaster::platform {

namespace {
int stopPipe[2] = {-1, -1};
std::atomic<bool> stopRequested{false};

// Runs in the signal handler: only async-signal-safe calls. A second request is not asked twice:
// the program ends by the signal at once, as if it had never been caught.
void OnStopRequest(int signal) {
    if (stopRequested.exchange(true)) {
        RestoreEchoOnOutputTerminal();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}
}  // namespace

bool CatchStopRequests() {
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnStopRequest;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

const std::atomic<bool>& StopRequested() {
    return stopRequested;
}

int StopRequestDescriptor() {
    return stopPipe[0];
}

std::FILE* StandardErrorForOurMessagesOnly() {
    const int ours = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::FILE* stream = ours >= 0 && nowhere >= 0 ? ::fdopen(ours, "w") : nullptr;
    if (stream) {
        ::dup2(nowhere, STDERR_FILENO);
    } else if (ours >= 0) {
        ::close(ours);
    }
    if (nowhere >= 0) ::close(nowhere);
    return stream ? stream : stderr;
}

}  // namespace glyphcaster::platform
