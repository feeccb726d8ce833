// Processes, their limits and priorities on Linux: process groups, resource limits, nice values,
// ending at once and handing over to another program.
#include "common/platform/processes.h"

#include <dirent.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

int MoreFilesAllowed() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return INT_MAX;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur > INT_MAX) return INT_MAX;
    int open = 0;
    if (DIR* own = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(own))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(own);
        --open;  // the listing's own
    }
    return int(files.rlim_cur) - open;
}

namespace {
// A picture of 640 x 480 decodes into 1.2 MB, its art a fraction of that; a 4000 x 3000 photo's
// 48 MB still come straight from the system and go straight back.
constexpr int kKeptBufferBytes = 8 << 20;
}  // namespace

void FitMemoryUseToLimits() {
    rlimit addressSpace{};
    if (::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        ::mallopt(M_ARENA_MAX, 2);
        return;
    }
    ::mallopt(M_MMAP_THRESHOLD, kKeptBufferBytes);
    ::mallopt(M_TRIM_THRESHOLD, 2 * kKeptBufferBytes);
}

void KillProcessGroup(std::int64_t groupId) {
    if (groupId > 0) ::kill(-static_cast<pid_t>(groupId), SIGKILL);
}

void LowerThisThreadsPriority(int niceness) {
    // On Linux a thread's nice value is its own: PRIO_PROCESS with a thread id sets just it.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness);
}

void EndThisProcessNow(int code) {
    ::_exit(code);
}

std::string ThisExecutable() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, std::size_t(length)) : std::string();
}

int ReplaceThisProcess(const std::string& path, char* const argv[]) {
    ::execv(path.c_str(), argv);
    return errno;
}

}  // namespace glyphcaster::platform
