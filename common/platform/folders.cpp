// Folder reading on Linux: opendir/readdir, the entry's type sparing a stat for plain entries.
#include "common/platform/folders.h"

#include "common/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glyphcaster::platform {

// Links are followed, as FactsOf does by default, so a link to a folder gives the target's device
// and inode; nothing when the path cannot be examined, with errno saying why.
std::optional<FolderIdentity> IdentityOfFolder(const QByteArray& nativePath) {
    const std::optional<PathFacts> facts = FactsOf(nativePath.constData());
    if (!facts) return std::nullopt;
    return FolderIdentity{facts->device, facts->inode};
}

FolderEntries ReadFolderEntries(const QByteArray& nativePath) {
    FolderEntries entries;
    DIR* dir = ::opendir(nativePath.constData());
    if (!dir) {
        entries.error = errno;
        return entries;
    }
    const int dirFd = ::dirfd(dir);
    // readdir returns null both at the end and on a failure, so errno is cleared before each call
    // and read after the loop to tell the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
        struct stat info {};
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // Links are followed; folders are looked at for their identity.
        if (isFolder || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // fstatat relative to the open folder with flags 0 follows a link, so a dangling link
            // fails and counts as neither a folder nor a file.
            const bool exists = ::fstatat(dirFd, raw, &info, 0) == 0;
            isFolder = exists && S_ISDIR(info.st_mode);
            isFile = exists && S_ISREG(info.st_mode);
        }
        // A folder only gets here through the fstatat above, since DT_DIR also enters that branch,
        // so info always holds its identity.
        if (isFolder)
            entries.folders.append(
                {QByteArray(raw), {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}});
        if (isFile) entries.files.append(QByteArray(raw));
        errno = 0;
    }
    if (errno != 0) entries.error = errno;
    ::closedir(dir);
    return entries;
}

// These four numbers count as gone or forbidden; any other listing error, EIO say, gives false.
bool IsGoneOrForbidden(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

}  // namespace glyphcaster::platform
