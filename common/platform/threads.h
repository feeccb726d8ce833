#pragma once

// Threads, as plain functions over the system's calls (here POSIX on Linux). A port implements
// this file for its own system; docs/PORTING.md says how.
#include <functional>
#include <memory>
#include <string>

namespace glyphcaster::platform {

// A thread that runs a function to its end; destroying the handle waits for that end.
class Thread {
public:
    // Starts run on a new thread with the stack a picture's work needs. Nothing, with the
    // system's reason in words, when the system cannot start one (address space or threads used
    // up): never an exception, never an end of the program.
    static std::unique_ptr<Thread> Start(std::function<void()> run, std::string* failure);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    Thread() = default;
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace glyphcaster::platform
