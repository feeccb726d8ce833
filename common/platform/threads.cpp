// Threads on Linux: pthreads with a stack of a size of the program's choosing.
#include "common/platform/threads.h"

#include <pthread.h>

#include <cstring>
#include <new>
#include <system_error>

namespace glyphcaster::platform {

namespace {
// Enough for decoding and drawing (the libraries' deepest calls need far less), and a quarter
// of the usual 8 MB: under an address-space limit four times as many threads start.
constexpr std::size_t kStackBytes = 2 * 1024 * 1024;

void* RunThread(void* argument) {
    auto* run = static_cast<std::function<void()>*>(argument);
    (*run)();
    return nullptr;
}
}  // namespace

struct Thread::Handle {
    pthread_t id{};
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
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    const int error =
        pthread_create(&thread->handle_->id, &attributes, RunThread, &thread->handle_->run);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        if (failure) *failure = std::generic_category().message(error);
        thread->handle_.reset();
        return nullptr;
    }
    return thread;
}

Thread::~Thread() {
    if (handle_) pthread_join(handle_->id, nullptr);
}

}  // namespace glyphcaster::platform
