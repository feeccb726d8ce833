#include "common/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>

#include "common/failure.h"
#include "common/outcome.h"
#include "common/paths.h"

namespace glyphcaster {

namespace {

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString ErrnoText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

[[noreturn]] void ThrowWriteFailure(const QString& path, int error) {
    throw Failure(QStringLiteral("Cannot write \"%1\": %2").arg(path, ErrnoText(error)));
}

// A file or folder whose owner removed every write bit was marked read-only on purpose. The
// program honours that mark even when it runs with rights that could ignore it.
bool IsMarkedReadOnly(const QByteArray& path, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

QString FolderForNewFile(const QString& target) {
    const QString folder = FolderOf(target);
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// Writes a file next to its target and puts it in place only when every byte is down. Where the
// system allows it, the new file has no name at all until then, so a program killed while
// writing leaves nothing behind; elsewhere it has a fresh hidden name that destroying an
// uncommitted writer removes.
class ReplacingWriter {
public:
    explicit ReplacingWriter(const QString& target) : target_(target) {
        CheckTarget();
        if (!OpenAnonymous()) OpenNamed();
    }
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;
    ~ReplacingWriter() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && !temp_.isEmpty()) ::unlink(temp_.constData());
    }

    void Write(const char* data, qint64 size) {
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) ThrowWriteFailure(target_, errno);
            // A write that moves nothing forward would loop for ever; a full device does that.
            if (written == 0) ThrowWriteFailure(target_, ENOSPC);
            data += written;
            size -= written;
        }
    }

    enum class Existing { Replace, Keep };
    // Returns false when Existing::Keep found something at the target meanwhile.
    bool Commit(Existing existing, Durability durability) {
        if (durability == Durability::Synced && ::fsync(fd_) != 0)
            ThrowWriteFailure(target_, errno);
        const QByteArray target = Encoded(target_);
        if (anonymous_ && existing == Existing::Keep) {
            if (!LinkAnonymous(target)) return false;
        } else {
            if (anonymous_) NameAnonymous();
            const int fd = std::exchange(fd_, -1);
            if (::close(fd) != 0) ThrowWriteFailure(target_, errno);
            if (existing == Existing::Keep) {
                if (!PlaceWithoutReplacing(target)) return false;
            } else if (::rename(temp_.constData(), target.constData()) != 0) {
                ThrowWriteFailure(target_, errno);
            }
        }
        committed_ = true;
        if (durability == Durability::Synced) SyncFolder();
        RemoveLeftovers();
        return true;
    }

private:
    // A writer killed in the instant between naming its file and putting it in place leaves a
    // hidden ".name.*.part" file; the next write of the same result clears it away.
    void RemoveLeftovers() {
        const QByteArray folder = Encoded(FolderForNewFile(target_));
        const QByteArray prefix = Encoded(u'.' + FileNameOf(target_) + u'.');
        DIR* dir = ::opendir(folder.constData());
        if (!dir) return;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith(prefix) && name.endsWith(".part"))
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }

    void CheckTarget() {
        const QByteArray folder = Encoded(FolderForNewFile(target_));
        struct stat info {};
        if (::stat(folder.constData(), &info) != 0) ThrowWriteFailure(target_, errno);
        if (!S_ISDIR(info.st_mode)) ThrowWriteFailure(target_, ENOTDIR);
        if (IsMarkedReadOnly(folder, info)) ThrowWriteFailure(target_, EACCES);
        const QByteArray target = Encoded(target_);
        if (::lstat(target.constData(), &info) != 0) return;
        if (S_ISDIR(info.st_mode)) ThrowWriteFailure(target_, EISDIR);
        if (S_ISREG(info.st_mode) && IsMarkedReadOnly(target, info))
            ThrowWriteFailure(target_, EACCES);
    }

    QByteArray FreshTempName() const {
        const QString suffix = QString::number(QRandomGenerator::system()->generate64(), 36);
        return Encoded(FolderOf(target_) + u'.' + FileNameOf(target_) + u'.' + suffix +
                       QStringLiteral(".part"));
    }

    bool OpenAnonymous() {
        if (::access("/proc/self/fd", X_OK) != 0) return false;  // needed to name the file later
        fd_ = ::open(Encoded(FolderForNewFile(target_)).constData(),
                     O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        anonymous_ = fd_ >= 0;
        return anonymous_;
    }

    void OpenNamed() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp_ = FreshTempName();
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         0666);
            if (fd_ >= 0) return;
            if (errno != EEXIST) break;
        }
        const int error = errno;
        temp_.clear();
        ThrowWriteFailure(target_, error);
    }

    // Gives the unnamed file a name; false when the name is taken.
    bool LinkAnonymous(const QByteArray& name) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        if (errno == EEXIST) return false;
        ThrowWriteFailure(target_, errno);
    }

    void NameAnonymous() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp_ = FreshTempName();
            if (LinkAnonymous(temp_)) return;
        }
        temp_.clear();
        ThrowWriteFailure(target_, EEXIST);
    }

    bool PlaceWithoutReplacing(const QByteArray& target) {
        if (::renameat2(AT_FDCWD, temp_.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST) return false;
        // File systems without the no-replace rename still refuse to link over an existing name.
        if (::link(temp_.constData(), target.constData()) != 0) {
            if (errno == EEXIST) return false;
            ThrowWriteFailure(target_, errno);
        }
        ::unlink(temp_.constData());
        return true;
    }

    void SyncFolder() {
        const int dir = ::open(Encoded(FolderForNewFile(target_)).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        ::fsync(dir);  // Some file systems cannot sync a folder; the data itself is already safe.
        ::close(dir);
    }

    QString target_;
    QByteArray temp_;  // the file's name while it has one and is not in place yet
    int fd_ = -1;
    bool anonymous_ = false;
    bool committed_ = false;
};

}  // namespace

bool FileExists(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(Encoded(path).constData(), &info) == 0;
}

std::optional<bool> FolderExists(const QString& path) {
    const std::optional<quint32> attributes = FileAttributesOf(path);
    if (!attributes) return std::nullopt;
    return (*attributes & kAttrDirectory) != 0;
}

bool IsMarkedReadOnly(const QString& path) {
    const QByteArray encoded = Encoded(path);
    struct stat info {};
    return !path.isEmpty() && ::stat(encoded.constData(), &info) == 0 &&
           IsMarkedReadOnly(encoded, info);
}

bool IsExistingFile(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(Encoded(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

QString ResolvedLinkTarget(const QString& path) {
    constexpr int kMaxLinks = 40;  // the system's own limit on a chain of links
    QString current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(Encoded(current).constData(), target, sizeof target - 1);
        if (length <= 0) break;
        const QString next = QFile::decodeName(QByteArray(target, length));
        current = next.startsWith(kSeparator) ? next : FolderOf(current) + next;
    }
    return current;
}

void DeleteFileQuietly(const QString& path) {
    if (!path.isEmpty()) ::unlink(Encoded(path).constData());
}

Outcome<void> CopyRegularFile(const QString& source, const QString& destination) {
    // Opening never waits: a named pipe would block an ordinary open until a writer comes.
    const int in = ::open(Encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return Outcome<void>::Failed(ErrnoText(errno));
    const Outcome<void> copied = Attempt([&] {
        struct stat info {};
        if (::fstat(in, &info) != 0) throw Failure(ErrnoText(errno));
        if (!S_ISREG(info.st_mode)) throw Failure(QStringLiteral("it is not a regular file"));
        ReplacingWriter out(destination);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw Failure(ErrnoText(errno));
            if (got == 0) break;
            out.Write(buffer.constData(), got);
        }
        // The copy is a working file, not a result: it does not need to survive a power cut.
        out.Commit(ReplacingWriter::Existing::Replace, Durability::Unsynced);
    });
    ::close(in);
    return copied;
}

void CopyFileChecked(const QString& source, const QString& destination) {
    if (source.trimmed().isEmpty() || destination.trimmed().isEmpty()) return;
    const QString from = CollapseSeparators(source);
    QString to = CollapseSeparators(destination);
    if (from.contains(u'?') || from.contains(u'*')) to = FolderOf(to);
    if (IsExistingFile(from) && FolderExists(FolderOf(to)) == true)
        (void)CopyRegularFile(from, to);  // this copy never fails: the caller finds no copy
}

void WriteBytesToFile(const QByteArray& bytes, const QString& path) {
    if (FileExists(path)) return;
    ReplacingWriter out(path);
    out.Write(bytes.constData(), bytes.size());
    out.Commit(ReplacingWriter::Existing::Keep, Durability::Synced);
}

void ReplaceFileContents(const QByteArray& bytes, const QString& path, Durability durability) {
    ReplacingWriter out(path);
    out.Write(bytes.constData(), bytes.size());
    out.Commit(ReplacingWriter::Existing::Replace, durability);
}

void WriteTextFile(const QByteArray& utf8, const QString& path) {
    ReplaceFileContents(utf8, path, Durability::Synced);
}

void WriteTextFile(const QString& text, const QString& path) {
    WriteTextFile(text.toUtf8(), path);
}

}  // namespace glyphcaster
