// The Windows platform layer on the system itself: the safe writer's files and refusals, what
// identifies a file, helpers held in jobs, a process standing in for another, working folders.
#include <gtest/gtest.h>

#include "common/platform/windows/win32.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/files.h"
#include "common/platform/processes.h"
#include "common/platform/safewriter.h"
#include "common/platform/threads.h"

namespace glyphcaster {
namespace {

namespace win32 = platform::win32;

// A folder of the test's own under the temporary folder, removed with what it holds.
class TestFolder {
public:
    // The name joins this process's id and the tick count at creation. The temporary path returned
    // by the system already ends in a backslash, so the name is appended directly.
    TestFolder() {
        wchar_t temp[MAX_PATH + 1];
        // length counts the characters written without the terminating null, so the wide string
        // holds the path only.
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        path_ = win32::Utf8(std::wstring(temp, length)) + "glyphcaster-test-" +
                std::to_string(::GetCurrentProcessId()) + '-' + std::to_string(::GetTickCount64());
        // EXPECT, not ASSERT, since a constructor cannot leave a test early; a failure is recorded
        // and the test goes on.
        EXPECT_TRUE(::CreateDirectoryW(win32::Wide(path_).c_str(), nullptr));
    }
    // Removal is best effort: nothing it does on the way is checked.
    ~TestFolder() { Remove(win32::Wide(path_)); }
    // Joins with a backslash, but tests also pass names with forward slashes through it.
    std::string operator/(const std::string& name) const { return path_ + '\\' + name; }
    const std::string& path() const { return path_; }

    // Lists one level without "." and "..", sorted so that comparing against a vector does not
    // depend on the order the system returns. An unlistable folder gives an empty list.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW entry;
        const HANDLE listing = ::FindFirstFileW(win32::Wide(path_ + "\\*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) return names;
        do {
            const std::string name = win32::Utf8(entry.cFileName);
            if (name != "." && name != "..") names.push_back(name);
        } while (::FindNextFileW(listing, &entry));
        ::FindClose(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void Remove(const std::wstring& path) {
        WIN32_FIND_DATAW entry;
        const HANDLE listing = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                // Clearing the attributes first lets a read-only file or folder be deleted.
                // Folders are emptied recursively before RemoveDirectoryW, which removes only an
                // empty folder.
                const std::wstring inner = path + L'\\' + name;
                ::SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(inner);
                } else {
                    ::DeleteFileW(inner.c_str());
                }
            } while (::FindNextFileW(listing, &entry));
            ::FindClose(listing);
        }
        ::RemoveDirectoryW(path.c_str());
    }
    std::string path_;
};

// The path goes through its wide form so names outside the current code page work, and binary mode
// keeps CR LF and Ctrl-Z as they are.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(win32::Wide(path)), std::ios::binary);
    out << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(win32::Wide(path)), std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- The safe writer -------------------------------------------------------------------------

TEST(WindowsSafeWriter, PutsTheBytesInPlaceAndLeavesNothingElse) {
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file there
        Durability durability;
    };
    const Case cases[] = {
        {"a new file, synced", nullptr, Durability::Synced},
        {"a new file, unsynced", nullptr, Durability::Unsynced},
        {"over a file, synced", "the earlier, longer content\r\n", Durability::Synced},
        {"over a file, unsynced", "x", Durability::Unsynced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string target = folder / "result.txt";
        if (c.before) WriteBytes(target, c.before);
        // Bytes a text mode would change: a lone LF, a CR LF, a Ctrl-Z, a NUL.
        const std::string bytes("line\nnext\r\n\x1a\0end", 15);
        // Giving 15 as the length above keeps the NUL and what follows it in the string; built
        // from the literal alone, it would stop at the NUL.
        SafeWriter out(target);
        out.Write(bytes.data(), bytes.size());
        out.Commit(c.durability);
        EXPECT_EQ(ReadBytes(target), bytes);
        // Only the target remains, with either durability: the writer leaves no file of its own
        // beside it.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"result.txt"});
    }
}

TEST(WindowsSafeWriter, AWriteNotCommittedLeavesTheEarlierFileAndNoPart) {
    TestFolder folder;
    const std::string target = folder / "result.txt";
    WriteBytes(target, "earlier");
    {
        // Leaving this scope without Commit must discard what was written.
        SafeWriter out(target);
        out.Write("half", 4);
        // A file of its own beside the target while it is written.
        EXPECT_EQ(folder.Names().size(), 2u);
        // While the part is open, the target still holds the earlier bytes.
        EXPECT_EQ(ReadBytes(target), "earlier");
    }
    // After the writer is gone, the earlier content is kept and its part file is removed.
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"result.txt"});
}

TEST(WindowsSafeWriter, RefusesTargetsThatCannotTakeANewFile) {
    TestFolder folder;
    ASSERT_TRUE(::CreateDirectoryW(win32::Wide(folder / "a folder").c_str(), nullptr));
    WriteBytes(folder / "read-only.txt", "kept");
    // The read-only attribute is what must make replacing this file fail with EACCES.
    ASSERT_TRUE(::SetFileAttributesW(win32::Wide(folder / "read-only.txt").c_str(),
                                     FILE_ATTRIBUTE_READONLY));
    WriteBytes(folder / "picture.txt", "kept");
    struct Case {
        std::string target;
        int error;
    };
    const Case cases[] = {
        {folder / "a folder", EISDIR},
        {folder / "read-only.txt", EACCES},
        {folder / "missing\\result.txt", ENOENT},
        // A colon names a stream of the file before it: never a target of its own.
        {folder / "picture.txt:result", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Each target must throw a WriteError carrying the listed errno value, from construction,
        // Write or Commit. Reaching ADD_FAILURE means the bytes were accepted.
        try {
            SafeWriter out(c.target);
            out.Write("new", 3);
            out.Commit(Durability::Synced);
            ADD_FAILURE() << "written";
        } catch (const WriteError& error) {
            EXPECT_EQ(error.error(), c.error) << error.what();
        }
    }
    // Refusals leave earlier files untouched and add nothing to the folder.
    EXPECT_EQ(ReadBytes(folder / "read-only.txt"), "kept");
    EXPECT_EQ(ReadBytes(folder / "picture.txt"), "kept");
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"a folder", "picture.txt", "read-only.txt"}));
}

TEST(WindowsSafeWriter, MakesFoldersBelowAndTakesEitherSlash) {
    TestFolder folder;
    const auto held = HeldFolder::Open(folder.path());
    // MakeBelow creates one\two under the held folder, and the writer then takes that folder plus
    // a bare name.
    const auto below = held->MakeBelow({"one", "two"});
    SafeWriter out(below, "result.txt");
    out.Write("x", 1);
    out.Commit(Durability::Synced);
    EXPECT_EQ(ReadBytes(folder / "one\\two\\result.txt"), "x");

    // A path with forward slashes must reach the same folder.
    std::string forward = folder / "one/two/other.txt";
    SafeWriter again(forward);
    again.Write("y", 1);
    again.Commit(Durability::Unsynced);
    EXPECT_EQ(ReadBytes(folder / "one\\two\\other.txt"), "y");
    // SameAs compares folder identity, not spelling: the forward-slash path matches, while its
    // parent does not.
    EXPECT_TRUE(HeldFolder::Open(folder / "one/two")->SameAs(*below));
    EXPECT_FALSE(HeldFolder::Open(folder / "one")->SameAs(*below));
}

// --- What identifies a file ------------------------------------------------------------------

TEST(WindowsFiles, AFileIsKnownByItsVolumeAndIndexWhateverItsName) {
    TestFolder folder;
    WriteBytes(folder / "picture.png", "pixels");
    WriteBytes(folder / "copy.png", "pixels");
    ASSERT_TRUE(::CreateHardLinkW(win32::Wide(folder / "second name.png").c_str(),
                                  win32::Wide(folder / "picture.png").c_str(), nullptr));
    // A hard link and the same name in other letter case lead to the same file, so both must
    // report the picture's device and index. A copy with equal bytes sits on the same volume under
    // a different index.
    const auto picture = platform::FactsOf((folder / "picture.png").c_str());
    const auto secondName = platform::FactsOf((folder / "second name.png").c_str());
    const auto otherCase = platform::FactsOf((folder / "PICTURE.PNG").c_str());
    const auto copy = platform::FactsOf((folder / "copy.png").c_str());
    ASSERT_TRUE(picture && secondName && otherCase && copy);
    EXPECT_TRUE(picture->regularFile);
    // "pixels" is six bytes.
    EXPECT_EQ(picture->size, 6);
    for (const auto* same : {&secondName, &otherCase}) {
        EXPECT_EQ((*same)->device, picture->device);
        EXPECT_EQ((*same)->inode, picture->inode);
    }
    EXPECT_EQ(copy->device, picture->device);
    EXPECT_NE(copy->inode, picture->inode);
}

TEST(WindowsFiles, FactsOfAFolderAReadOnlyFileAndTheTime) {
    TestFolder folder;
    WriteBytes(folder / "old.txt", "x");
    const std::wstring old = win32::Wide(folder / "old.txt");
    // 2020-01-01 00:00:00 UTC: 1,577,836,800 s after 1970, which is 11,644,473,600 s after 1601.
    const std::uint64_t ticks = (1'577'836'800ULL + 11'644'473'600ULL) * 10'000'000ULL + 5;
    // FILETIME holds the low 32 bits first, then the high 32.
    FILETIME time{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
    {
        // Only the last write time is set; the creation and access times are passed as null and
        // stay as they were.
        const HANDLE file = ::CreateFileW(old.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
        ::CloseHandle(file);
    }
    ASSERT_TRUE(::SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto facts = platform::FactsOf((folder / "old.txt").c_str());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->modifiedNs, 1'577'836'800'000'000'500LL);
    EXPECT_TRUE(facts->noWriteBits);
    EXPECT_TRUE(platform::IsMarkedReadOnly((folder / "old.txt").c_str()));

    // The test's own folder must read as a folder, not as a regular file.
    const auto self = platform::FactsOf(folder.path().c_str());
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->folder);
    EXPECT_FALSE(self->regularFile);
    // An absent name gives no facts and leaves ENOENT in errno.
    EXPECT_FALSE(platform::FactsOf((folder / "absent").c_str()));
    EXPECT_EQ(errno, ENOENT);
}

TEST(WindowsFiles, OpensRegularFilesOnly) {
    TestFolder folder;
    // These bytes are ones text mode would translate or stop at; the read must return all five
    // unchanged.
    WriteBytes(folder / "picture.png", std::string("a\r\nb\x1a", 5));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeRegularFile((folder / "picture.png").c_str(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("a\r\nb\x1a", 5));
    EXPECT_EQ(platform::OpenRegularFile(folder.path().c_str()).error, platform::kNotARegularFile);
    // NUL is a device, not a file on disk, so it is refused just like a folder.
    EXPECT_EQ(platform::OpenRegularFile("NUL").error, platform::kNotARegularFile);
    EXPECT_EQ(platform::OpenRegularFile((folder / "absent").c_str()).error, ENOENT);
}

// A pipe of the test's own, both ends C library descriptors.
struct Pipe {
    Pipe() {
        HANDLE reader = nullptr, writer = nullptr;
        EXPECT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
        // A text-mode descriptor, so the test checks that ReadSome still returns raw bytes through
        // it.
        read = win32::DescriptorOf(reader, _O_RDONLY | _O_TEXT);  // as standard input is
        write = writer;
    }
    ~Pipe() {
        ::_close(read);
        // End may already have closed the writer; a null handle marks that.
        if (write) ::CloseHandle(write);
    }
    void Put(const std::string& bytes) {
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(write, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }
    // Closing the writer is what lets the reader see the end of the input.
    void End() {
        ::CloseHandle(write);
        write = nullptr;
    }
    int read = -1;
    HANDLE write = nullptr;
};

TEST(WindowsFiles, ReadSomeTellsBytesTheEndAStopAndNothingYet) {
    struct Case {
        const char* what;
        std::string input;  // what the input pipe holds
        bool ended;         // its writer gone
        bool stop;          // the stop pipe holds something
        bool wait;
        long result;
        int error;
        std::string got;
    };
    // The explicit length of 6 keeps the NUL and the x after it.
    const std::string binary("\r\n\x1a\n\0x", 6);  // what text mode would change or end at
    // wait lets ReadSome block, and a byte in the stop pipe interrupts it. Input present wins over
    // a stop. With neither and no waiting, the result is EAGAIN. A stop with no input gives EINTR.
    // A closed writer gives 0 whether waiting or not.
    const Case cases[] = {
        {"bytes, exactly", binary, false, false, true, 6, 0, binary},
        {"bytes before a stop", "ab", false, true, true, 2, 0, "ab"},
        {"nothing yet", "", false, false, false, -1, EAGAIN, ""},
        {"a stop while waiting", "", false, true, true, -1, EINTR, ""},
        {"the end", "", true, false, true, 0, 0, ""},
        {"the end, not waiting", "", true, false, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe input, stop;
        if (!c.input.empty()) input.Put(c.input);
        if (c.ended) input.End();
        if (c.stop) stop.Put("!");
        char buffer[64] = {};
        // error starts at -7 so a failure that does not set it shows as a mismatch.
        int error = -7;
        const long result =
            platform::ReadSome(input.read, buffer, sizeof buffer, c.wait, stop.read, error);
        EXPECT_EQ(result, c.result);
        if (result < 0) {
            EXPECT_EQ(error, c.error);
        }
        // Only the first result bytes are compared; a negative result compares an empty string.
        EXPECT_EQ(std::string(buffer, std::size_t(std::max(result, 0L))), c.got);
    }
}

// --- Working folders -------------------------------------------------------------------------

TEST(WindowsWorkingFolder, OnlyAbandonedFoldersMarkedForThemselvesAreRemoved) {
    TestFolder parent;
    std::string held;
    {
        // Make creates a folder with the "gc-" prefix under parent. It lasts until working is
        // destroyed at the end of this scope.
        auto working = platform::WorkingFolder::Make(parent.path(), "gc-");
        ASSERT_TRUE(working);
        held = working->path();
        WriteBytes(held + "\\inside.txt", "x");
        // One abandoned by a process that died: its mark names its own identity.
        const std::string abandoned = parent / "gc-abc123";
        ASSERT_TRUE(::CreateDirectoryW(win32::Wide(abandoned).c_str(), nullptr));
        const auto facts = platform::FactsOf(abandoned.c_str());
        ASSERT_TRUE(facts);
        // The mark names this folder's own device and index, written in the form the remover
        // reads.
        WriteBytes(abandoned + '\\' + platform::kWorkingFolderMark,
                   "glyphcaster working folder " + std::to_string(facts->device) + ' ' +
                       std::to_string(facts->inode) + '\n');
        // A copy of a mark in another folder, and a folder without one, are the user's.
        const std::string copied = parent / "gc-def456";
        ASSERT_TRUE(::CreateDirectoryW(win32::Wide(copied).c_str(), nullptr));
        // The copied mark still names gc-abc123's identity, not gc-def456's, so it must not count
        // as that folder's own mark.
        WriteBytes(copied + '\\' + platform::kWorkingFolderMark,
                   ReadBytes(abandoned + '\\' + platform::kWorkingFolderMark));
        ASSERT_TRUE(::CreateDirectoryW(win32::Wide(parent / "gc-ghi789").c_str(), nullptr));

        // Exactly one removal, gc-abc123. The live working folder, the folder with the copied mark
        // and the unmarked one remain: three entries.
        EXPECT_EQ(platform::RemoveAbandonedWorkingFolders(parent.path(), "gc-"), 1);
        std::vector<std::string> left = parent.Names();
        EXPECT_EQ(left.size(), 3u);
        EXPECT_EQ(std::count(left.begin(), left.end(), "gc-abc123"), 0);
        EXPECT_EQ(ReadBytes(held + "\\inside.txt"), "x");
    }
    // Destroying working removed its folder and contents, leaving only the two user folders.
    EXPECT_FALSE(platform::FactsOf(held.c_str()));
    EXPECT_EQ(parent.Names(), (std::vector<std::string>{"gc-def456", "gc-ghi789"}));
}

// --- Processes -------------------------------------------------------------------------------

TEST(WindowsProcesses, QuotesArgumentsSoTheyArriveAsTheyWere) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    // Backslashes are doubled only before a quote or the closing quote, quotes are escaped, and
    // spaces, tabs and an empty argument need enclosing quotes. Example a\\"b: its two backslashes
    // before the quote become four, and one more escapes the quote, five in all.
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"C:\\dir\\file.png", L"C:\\dir\\file.png"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\a b\\", L"\"C:\\a b\\\\\""},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"tab\there", L"\"tab\there\""},
        {L"& | < > ^ %PATH%", L"\"& | < > ^ %PATH%\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::Utf8(c.argument));
        EXPECT_EQ(win32::QuotedForCommandLine(c.argument), c.quoted);
        // And the system's own reading of a command line gives it back.
        const std::wstring line = L"program " + win32::QuotedForCommandLine(c.argument);
        // CommandLineToArgvW reads the program name as argument 0, so the quoted argument must
        // come back as exactly one more, equal to the original.
        int count = 0;
        LPWSTR* read = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_TRUE(read);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(std::wstring(read[1]), c.argument);
        ::LocalFree(read);
    }
}

// Set in main before any test or child mode runs. StartChild and ReplaceThisProcess start this
// program again by it.
std::string self;  // this test program's path

struct Child {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;   // the child's standard input
    HANDLE output = nullptr;  // what the child writes
};

// Starts this program in one of its child modes, its standard input and output pipes of ours.
Child StartChild(const std::vector<std::string>& arguments) {
    Child child;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    // Both pipes are created inheritable so the child can get its ends. Our ends are then made
    // non-inheritable; otherwise the child would hold the writer of its own input and never see
    // that input end.
    EXPECT_TRUE(::CreatePipe(&childInput, &child.input, &inherited, 0));
    EXPECT_TRUE(::CreatePipe(&child.output, &childOutput, &inherited, 0));
    ::SetHandleInformation(child.input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(child.output, HANDLE_FLAG_INHERIT, 0);
    // Argument 0 is this program's own path, quoted the same way as the rest.
    std::wstring line = win32::QuotedForCommandLine(win32::Wide(self));
    for (const std::string& argument : arguments)
        line += L' ' + win32::QuotedForCommandLine(win32::Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    // Standard error is shared with the test program, so the child's messages appear in its
    // output.
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // Our copies of the child's ends are closed right after the start, leaving the child their
    // only holder, so reading output ends when the child does.
    EXPECT_TRUE(::CreateProcessW(win32::Wide(self).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, nullptr, &startup, &child.process));
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
    return child;
}

// Reads one byte at a time so nothing past the newline is consumed. The line also ends, without a
// newline, at the end of the pipe or on a failed read.
std::string ReadLine(HANDLE from) {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(from, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    return line;
}

// One minute, in milliseconds.
constexpr DWORD kGenerousWait = 60'000;

// A child still running after the wait is recorded as a failure, and its code is then read as it
// stands.
DWORD ExitCodeOf(const PROCESS_INFORMATION& process) {
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, kGenerousWait), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
}

TEST(WindowsProcesses, AHelperInItsGroupEndsWhenTheGroupIsKilled) {
    Child helper = StartChild({"--wait-for-ever"});
    // The helper runs --wait-for-ever, so only something from outside ends it. The zero-length
    // wait confirms it is still running once put in its group.
    ASSERT_TRUE(platform::PutStartedHelperInOwnGroup(helper.process.dwProcessId, {}));
    EXPECT_EQ(::WaitForSingleObject(helper.process.hProcess, 0), DWORD(WAIT_TIMEOUT));
    platform::KillProcessGroup(helper.process.dwProcessId);
    // Killing the group must end the helper with exit code 1.
    EXPECT_EQ(ExitCodeOf(helper.process), 1u);
}

TEST(WindowsProcesses, AHelperEndsWithTheRunThatStartedIt) {
    // The run starts a helper, says its process id, and waits; then the run is ended.
    Child run = StartChild({"--start-helper-and-wait"});
    // The run's first output line is the helper's process id, printed after the helper was put in
    // its group.
    const DWORD helperId = DWORD(std::stoul(ReadLine(run.output)));
    const HANDLE helper = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, helperId);
    ASSERT_TRUE(helper);
    // The handle is opened before the run ends, so it can still be waited on afterwards.
    EXPECT_EQ(::WaitForSingleObject(helper, 0), DWORD(WAIT_TIMEOUT));
    ::TerminateProcess(run.process.hProcess, 9);
    // The run was terminated from outside rather than exiting, and its helper must follow within
    // the wait.
    const DWORD waited = ::WaitForSingleObject(helper, kGenerousWait);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(helper, 9);  // no helper left behind
    ::CloseHandle(helper);
}

TEST(WindowsProcesses, AReplacementGetsItsArgumentsAndGivesItsExitCode) {
    // The argument holds a space, quotes and a trailing backslash, all of which quoting must carry
    // through both starts.
    const std::string awkward = "C:\\a b\\\"quoted\" \\";
    Child run = StartChild({"--replace-with", awkward});
    ::CloseHandle(run.input);
    // The replacement exits with 7 when the argument came through unchanged, 3 when not.
    EXPECT_EQ(ExitCodeOf(run.process), 7u);
}

TEST(WindowsThreads, AThreadRunsToItsEndBeforeItsHandleIsGone) {
    // A manual-reset event, created closed, holds the thread until the test has checked that ran
    // is still false.
    HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ran = false;
    std::string failure;
    auto thread = platform::Thread::Start(
        [&] {
            ::WaitForSingleObject(gate, INFINITE);
            // Written in the thread and read by the test only after reset has waited for the
            // thread to end.
            ran = true;
        },
        &failure);
    ASSERT_TRUE(thread) << failure;
    EXPECT_FALSE(ran);
    ::SetEvent(gate);
    thread.reset();  // waits for the end
    EXPECT_TRUE(ran);
    ::CloseHandle(gate);
}

// The child modes the process tests start this program in.
int RunChildMode(int argc, char** argv) {
    const std::string mode = argv[1];
    // The event is never set, so only termination or a group kill ends this mode.
    if (mode == "--wait-for-ever") {
        // A gate no one opens: only an end from outside ends this process (its standard input
        // closing does not).
        ::WaitForSingleObject(::CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
        return 0;
    }
    // Starts its own helper, prints the helper's id for the test, then reads standard input to its
    // end. The test never closes that input, so only termination ends this run.
    if (mode == "--start-helper-and-wait") {
        Child helper = StartChild({"--wait-for-ever"});
        if (!platform::PutStartedHelperInOwnGroup(helper.process.dwProcessId, {})) return 2;
        std::printf("%lu\n", static_cast<unsigned long>(helper.process.dwProcessId));
        std::fflush(stdout);
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        return 0;
    }
    if (mode == "--replace-with" && argc == 3) {
        std::string expected = argv[2];
        // The list ends with a null pointer. argv[0] stays as the program name, and the awkward
        // argument is passed on unchanged.
        char* replacement[] = {argv[0], const_cast<char*>("--exit-7-if"), expected.data(), nullptr};
        // Reached only when ReplaceThisProcess returns, so such a return shows as an exit code
        // offset by 100.
        return 100 + platform::ReplaceThisProcess(self, replacement);
    }
    if (mode == "--exit-7-if" && argc == 3)
        return std::string(argv[2]) == "C:\\a b\\\"quoted\" \\" ? 7 : 3;
    // Any other mode, or a wrong argument count, exits with -1.
    return -1;
}

}  // namespace
}  // namespace glyphcaster

int main(int argc, char** argv) {
    // self must be set before a child mode runs, since those modes start or replace with this
    // program.
    glyphcaster::self = glyphcaster::platform::ThisExecutable();
    // An argument starting "--" but not "--gtest" selects a child mode. argv[1][0] is tested
    // first, so argv[1][1] is read only within a string of at least one character.
    if (argc >= 2 && std::strncmp(argv[1], "--gtest", 7) != 0 && argv[1][0] == '-' &&
        argv[1][1] == '-')
        return glyphcaster::RunChildMode(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
