// Threads on Windows: _beginthreadex with a stack of a size of the program's choosing.
#include "common/platform/threads.h"

#include "common/platform/windows/win32.h"

#include <process.h>

#include <cerrno>
#include <new>
#include <system_error>

namespace glyphcaster::platform {

namespace {
// As on other systems: enough for decoding and drawing, reserved, not committed.
constexpr unsigned kStackBytes = 2 * 1024 * 1024;

// Entry point handed to _beginthreadex. Its argument is the run member of the Thread's Handle,
// which stays in place until the destructor has waited for the thread to end.
unsigned __stdcall RunThread(void* argument) {
    auto* run = static_cast<std::function<void()>*>(argument);
    (*run)();
    return 0;
}
}  // namespace

// The Thread holds this on the heap, so the address of run passed to the new thread stays the same
// for as long as the Thread lives.
struct Thread::Handle {
    HANDLE thread = nullptr;
    std::function<void()> run;
};

std::unique_ptr<Thread> Thread::Start(std::function<void()> run, std::string* failure) {
    std::unique_ptr<Thread> thread;
    try {
        thread.reset(new Thread);
        thread->handle_ = std::make_unique<Handle>();
        thread->handle_->run = std::move(run);
    } catch (const std::bad_alloc&) {
        if (failure) *failure = std::generic_category().message(ENOMEM);
        return nullptr;
    }
    // With STACK_SIZE_PARAM_IS_A_RESERVATION, kStackBytes reserves address space for the stack
    // instead of committing that much memory up front.
    const uintptr_t started =
        ::_beginthreadex(nullptr, kStackBytes, RunThread, &thread->handle_->run,
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (started == 0) {
        if (failure) *failure = std::generic_category().message(errno != 0 ? errno : EAGAIN);
        // The Thread destroyed on return then skips the wait and the close in the destructor,
        // since no thread was started.
        thread->handle_.reset();
        return nullptr;
    }
    thread->handle_->thread = reinterpret_cast<HANDLE>(started);
    return thread;
}

Thread::~Thread() {
    if (!handle_) return;
    ::WaitForSingleObject(handle_->thread, INFINITE);
    ::CloseHandle(handle_->thread);
}

}  // namespace glyphcaster::platform
