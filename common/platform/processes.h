#pragma once

// Processes, their limits and priorities, as plain functions over the system's calls (here POSIX
// on Linux). A port implements this file for its own system; docs/PORTING.md says how.
#include <cstdint>
#include <string>

namespace glyphcaster::platform {

// Limits on a helper process, so a picture that makes it misbehave cannot take the machine down.
struct HelperLimits {
    std::uint64_t addressSpaceBytes = 0;  // 0: none (sanitized builds reserve terabytes)
    std::uint64_t fileSizeBytes = 0;
    int cpuSeconds = 0;
};

// In a child between fork and exec (async-signal-safe calls only): the child leads a process
// group of its own, which KillProcessGroup ends with everything it started, and takes the limits.
void EnterOwnGroupWithLimits(const HelperLimits& limits);
#ifdef _WIN32
// Where no child runs code between fork and exec (Windows): puts a helper just started into a
// group of its own with the limits (a job object), which KillProcessGroup(processId) ends, and
// which ends with this process however it ends. False, the helper ended, when that failed.
bool PutStartedHelperInOwnGroup(std::int64_t processId, const HelperLimits& limits);
#endif

// Ends a process group at once, every process in it.
void KillProcessGroup(std::int64_t groupId);

// How many more files this process may open now: the limit raised first to as many as the
// system lets it raise the number to itself, less the files open already.
int MoreFilesAllowed();

// Under a limit on the address space, memory is taken from fewer pools (the C library's arenas
// each reserve 64 MB of address space, which would leave none for threads and pictures).
// Without one, the buffers of a picture of a few megapixels are kept for the next picture when
// freed, instead of being given back to the system and faulted in anew, page by page, for each
// picture of a batch. Called before any thread starts.
void FitMemoryUseToLimits();

// Lowers the calling thread's priority by `niceness` steps, below the window's threads.
void LowerThisThreadsPriority(int niceness);

// Ends this process at once with the code: no exit handlers, no destructors, no flushing but
// what the caller did.
[[noreturn]] void EndThisProcessNow(int code);

// The path of this program's own executable; empty when the system does not say.
std::string ThisExecutable();
// Replaces this process with the program at path, given these arguments (argv[0] first, null at
// the end). Returns only when that failed, with the system's error number.
int ReplaceThisProcess(const std::string& path, char* const argv[]);

}  // namespace glyphcaster::platform
