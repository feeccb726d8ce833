// Runs a test's work as an unprivileged user where the suite runs as root, so permissions apply.
#include "support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <stdexcept>

namespace glyphcaster::testing {

namespace {
constexpr uid_t kNobody = 65534;
}

QStringList RunUnprivileged(const std::function<QStringList()>& work) {
    // Not root: no child is made, and work runs in this process with its lines returned directly.
    if (::geteuid() != 0) return work();
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::close(channel[0]);
        // The group is dropped before the user, because after setuid the process may no longer
        // change its group. Exit codes 3 and 4 both make the parent throw.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const QByteArray lines = work().join(u'\n').toUtf8();
        qsizetype written = 0;
        while (written < lines.size()) {
            const ssize_t n =
                ::write(channel[1], lines.constData() + written, size_t(lines.size() - written));
            if (n <= 0) ::_exit(4);
            written += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray lines;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) lines.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("unprivileged child failed");
    // No output gives an empty list rather than a list of one empty line.
    return lines.isEmpty() ? QStringList() : QString::fromUtf8(lines).split(u'\n');
}

}  // namespace glyphcaster::testing
