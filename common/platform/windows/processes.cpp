// Processes on Windows: job objects for the helpers' limits and ends, thread priorities, the
// program's own path, and a child that stands in for exec.
#include "common/platform/processes.h"

#include "common/platform/windows/win32.h"

#include <io.h>
#include <stdio.h>

#include <climits>
#include <map>
#include <mutex>
#include <vector>

namespace glyphcaster::platform {

namespace {
// The job of each helper by its process id. A job ends its processes when its last handle
// closes: these handles close when this process ends, however it ends, so helpers never outlive
// the run.
std::mutex jobsMutex;
std::map<std::int64_t, HANDLE>& Jobs() {
    static std::map<std::int64_t, HANDLE> jobs;
    return jobs;
}

HANDLE JobEndingWithThisProcess() {
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}
}  // namespace

// There is no moment between fork and exec on Windows: PutStartedHelperInOwnGroup does this
// from the parent.
void EnterOwnGroupWithLimits(const HelperLimits&) {}

bool PutStartedHelperInOwnGroup(std::int64_t processId, const HelperLimits& limits) {
    const HANDLE process =
        ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(processId));
    if (!process) return false;
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    bool ok = job != nullptr;
    if (ok) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
        DWORD flags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        // Windows limits the memory a process commits, the nearest it has to its address space;
        // it has no limit on the size of the files a process writes.
        if (limits.addressSpaceBytes > 0) {
            flags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
            info.ProcessMemoryLimit = SIZE_T(limits.addressSpaceBytes);
        }
        if (limits.cpuSeconds > 0) {
            flags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
            info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
                LONGLONG(limits.cpuSeconds) * 10'000'000;
        }
        info.BasicLimitInformation.LimitFlags = flags;
        ok =
            ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) &&
            ::AssignProcessToJobObject(job, process);
    }
    if (!ok) {
        // A helper that cannot be held to its limits does not run unheld.
        ::TerminateProcess(process, 1);
        if (job) ::CloseHandle(job);
        ::CloseHandle(process);
        return false;
    }
    ::CloseHandle(process);
    const std::lock_guard<std::mutex> lock(jobsMutex);
    HANDLE& slot = Jobs()[processId];
    if (slot) ::CloseHandle(slot);  // a process id used again: the old job's helper is gone
    slot = job;
    return true;
}

void KillProcessGroup(std::int64_t groupId) {
    HANDLE job = nullptr;
    {
        const std::lock_guard<std::mutex> lock(jobsMutex);
        const auto found = Jobs().find(groupId);
        if (found == Jobs().end()) return;
        job = found->second;
        Jobs().erase(found);
    }
    ::TerminateJobObject(job, 1);
    ::CloseHandle(job);
}

// The C library's own table of descriptors is what limits this program's open files on Windows
// (handles are many more): its size, less the descriptors in use.
int MoreFilesAllowed() {
    const int limit = ::_setmaxstdio(2048) == 2048 ? 2048 : ::_getmaxstdio();
    int open = 0;
    for (int fd = 0; fd < limit; ++fd)
        if (::_get_osfhandle(fd) != -1) ++open;
    return limit - open;
}

// The system's heap gives large blocks back and keeps small ones on its own; nothing to tune.
void FitMemoryUseToLimits() {}

void LowerThisThreadsPriority(int niceness) {
    // Nice values 1 to 19 as the priorities below normal Windows has.
    const int priority = niceness >= 15   ? THREAD_PRIORITY_IDLE
                         : niceness >= 10 ? THREAD_PRIORITY_LOWEST
                         : niceness > 0   ? THREAD_PRIORITY_BELOW_NORMAL
                                          : THREAD_PRIORITY_NORMAL;
    ::SetThreadPriority(::GetCurrentThread(), priority);
}

void EndThisProcessNow(int code) {
    ::TerminateProcess(::GetCurrentProcess(), UINT(code));
    for (;;) ::Sleep(INFINITE);
}

std::string ThisExecutable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (got == 0) return {};
        if (got < path.size()) {
            path.resize(got);
            return win32::Utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

std::wstring win32::QuotedForCommandLine(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal except before a quote: there each one is doubled, and the quote
    // escaped, so that CommandLineToArgvW and the C library give back exactly this argument.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L'"';
}

// Windows cannot replace a process: the program runs as a child on the same standard streams,
// in a job that ends it if this process is ended, and this process ends with its exit code.
int ReplaceThisProcess(const std::string& path, char* const argv[]) {
    std::wstring commandLine;
    for (char* const* argument = argv; *argument; ++argument) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += win32::QuotedForCommandLine(win32::Wide(*argument));
    }
    const HANDLE job = JobEndingWithThisProcess();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::fflush(nullptr);
    if (!job || !::CreateProcessW(win32::Wide(path).c_str(), commandLine.data(), nullptr, nullptr,
                                  TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &child)) {
        const int error = win32::LastErrno();
        if (job) ::CloseHandle(job);
        return error;
    }
    if (!::AssignProcessToJobObject(job, child.hProcess)) {
        const int error = win32::LastErrno();
        ::TerminateProcess(child.hProcess, 1);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        ::CloseHandle(job);
        return error;
    }
    ::ResumeThread(child.hThread);
    ::CloseHandle(child.hThread);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(child.hProcess, &code);
    EndThisProcessNow(int(code));
}

}  // namespace glyphcaster::platform
