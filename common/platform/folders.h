#pragma once

// Reading folders, as plain functions over the system's calls (here POSIX on Linux). A port
// implements this file for its own system; docs/PORTING.md says how.
#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <cstdint>
#include <optional>

namespace glyphcaster::platform {

// A folder's identity on its file system, the same whatever link it is reached through.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};
inline size_t qHash(const FolderIdentity& identity, size_t seed = 0) {
    return ::qHash(quint64(identity.device), seed) ^ ::qHash(quint64(identity.inode), seed);
}
std::optional<FolderIdentity> IdentityOfFolder(const QByteArray& nativePath);

// What a folder holds, by native name: its subfolders (links to folders included, with their
// identities) and regular files (links to them included); nothing else (pipes, sockets,
// devices). error is the system's error number of a listing that failed, 0 otherwise.
struct FolderEntries {
    struct Subfolder {
        QByteArray name;
        FolderIdentity identity;
    };
    QList<Subfolder> folders;
    QList<QByteArray> files;
    int error = 0;
};
FolderEntries ReadFolderEntries(const QByteArray& nativePath);

// Whether a listing's error means the folder is gone or may not be read.
bool IsGoneOrForbidden(int error);

}  // namespace glyphcaster::platform
