// Processes, their limits and priorities on Linux: process groups, resource limits, nice values.
#include "common/platform/processes.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace glyphcaster::platform {

void EnterOwnGroupWithLimits(const HelperLimits& limits) {
    ::setpgid(0, 0);
    if (limits.addressSpaceBytes > 0) {
        const rlimit addressSpace{rlim_t(limits.addressSpaceBytes),
                                  rlim_t(limits.addressSpaceBytes)};
        ::setrlimit(RLIMIT_AS, &addressSpace);
    }
    if (limits.fileSizeBytes > 0) {
        const rlimit fileSize{rlim_t(limits.fileSizeBytes), rlim_t(limits.fileSizeBytes)};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    if (limits.cpuSeconds > 0) {
        const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
}

void KillProcessGroup(std::int64_t groupId) {
    if (groupId > 0) ::kill(-static_cast<pid_t>(groupId), SIGKILL);
}

void LowerThisThreadsPriority(int niceness) {
    // On Linux a thread's nice value is its own: PRIO_PROCESS with a thread id sets just it.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness);
}

}  // namespace glyphcaster::platform
