// Which standard outputs a write never waits on: a regular file or /dev/null alone. A terminal, a
// pipe or a socket may keep a write waiting for its reader for ever, and another character device
// is not known not to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <functional>

#include "common/platform/terminals.h"

namespace glyphcaster {
namespace {

// Standard output made the file the opener gives (its other end, if any, kept open meanwhile),
// asked, and put back.
bool NeverWaitsWithStandardOutput(const std::function<int(int& otherEnd)>& open) {
    int otherEnd = -1;
    const int output = open(otherEnd);
    EXPECT_GE(output, 0);
    if (output < 0) return false;
    const int saved = ::dup(STDOUT_FILENO);
    EXPECT_EQ(::dup2(output, STDOUT_FILENO), STDOUT_FILENO);
    const bool neverWaits = platform::StandardOutputNeverWaits();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(output);
    if (otherEnd >= 0) ::close(otherEnd);
    return neverWaits;
}

int PseudoTerminal(int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
    return ::open(::ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

TEST(StandardOutput, NeverWaitsOnlyOnARegularFileOrTheNullDevice) {
    QTemporaryDir folder;
    const QByteArray file = QFile::encodeName(folder.filePath("art.txt"));
    const struct {
        const char* what;
        std::function<int(int&)> open;
        bool neverWaits;
    } outputs[] = {
        {"a regular file",
         [&](int&) { return ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); },
         true},
        {"/dev/null", [](int&) { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }, true},
        {"a pseudo-terminal", PseudoTerminal, false},
        {"/dev/zero, a character device of another kind",
         [](int&) { return ::open("/dev/zero", O_WRONLY | O_CLOEXEC); }, false},
        {"a pipe",
         [](int& reader) {
             int ends[2];
             if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
             reader = ends[0];
             return ends[1];
         },
         false},
        {"a socket",
         [](int& peer) {
             int ends[2];
             if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
             peer = ends[0];
             return ends[1];
         },
         false},
    };
    for (const auto& output : outputs)
        EXPECT_EQ(NeverWaitsWithStandardOutput(output.open), output.neverWaits) << output.what;
}

}  // namespace
}  // namespace glyphcaster
