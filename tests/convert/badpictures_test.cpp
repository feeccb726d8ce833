/*
 * Loads every file of the bad picture folder in a forked child whose address space and running
 * time are capped, so a crash, runaway allocation or hang ends the child by a signal instead of
 * breaking the test run. The child's exit code tells the outcome: loaded, refused with the path in
 * its description, or refused otherwise. Further tests check that the toolkit's allocation setting
 * cannot lift the pixel limit, and what an oversized header's refusal says.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/failure.h"
#include "convert/pictureloader.h"
#include "support/loadpicture.h"

namespace glyphcaster {
namespace {

const QString kBad = QStringLiteral(GLYPHCASTER_TEST_DATA "/bad");

// The bad corpus: every file is refused, except two extreme but valid strips.
bool IsValidStrip(const QString& name) {
    return name.startsWith("wide-") || name.startsWith("tall-");
}

QStringList Corpus() {
    return QDir(kBad).entryList(QDir::Files, QDir::Name);
}

// The first field of statm is the whole program size in pages. An unreadable file gives 0, so the
// cap below becomes 256 MB in all.
qint64 AddressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

enum Outcome { kLoaded = 0, kRefused = 3, kWrongDescription = 4 };

// Loads a picture in a child process whose address space may grow by 256 MB at most and which
// is stopped after 10 seconds; returns the child's exit status.
int LoadInBoundedChild(const QString& path, const QByteArray& maxAllocEnv = {}) {
    // The cap counts from what the parent already holds, which the forked copy starts with: 300 MB
    // in use gives a cap of 556 MB.
    const qint64 limit = AddressSpaceInUse() + (qint64(256) << 20);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit addressSpace{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_AS, &addressSpace);
        ::alarm(10);
        // Set only in the child, so the parent's environment and later tests keep the default.
        if (!maxAllocEnv.isEmpty()) qputenv("QT_IMAGEIO_MAXALLOC", maxAllocEnv);
        try {
            testing::LoadPicture(path);
            ::_exit(kLoaded);
        } catch (const Failure& failure) {
            ::_exit(failure.description().contains(path) ? kRefused : kWrongDescription);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(BadPictures, EachIsRefusedWithItsPathOrLoadedWithinBounds) {
    const QStringList corpus = Corpus();
    // Keeps a missing or emptied folder from passing with no files checked.
    ASSERT_GE(corpus.size(), 16);
    for (const QString& name : corpus) {
        const int status = LoadInBoundedChild(kBad + u'/' + name);
        ASSERT_TRUE(WIFEXITED(status))
            << name.toStdString() << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), IsValidStrip(name) ? kLoaded : kRefused)
            << name.toStdString();
    }
}

TEST(BadPictures, TheToolkitsAllocationSettingCannotLiftOurPixelLimit) {
    for (const char* name :
         {"huge-header.png", "huge-header.tiff", "huge-header.webp", "huge-header.gif"}) {
        // Raises the toolkit's own allocation allowance, yet each file must still be refused.
        const int status = LoadInBoundedChild(kBad + u'/' + QLatin1String(name), "100000");
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), kRefused) << name;
    }
}

TEST(BadPictures, AnOversizedHeaderIsRefusedForItsSize) {
    try {
        testing::LoadPicture(kBad + QStringLiteral("/huge-header.png"));
        ADD_FAILURE() << "loaded";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(QStringLiteral("65535 x 65535")));
        EXPECT_TRUE(failure.description().contains(QStringLiteral("100 megapixels")));
    }
}

}  // namespace
}  // namespace glyphcaster
