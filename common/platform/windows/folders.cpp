// Folder reading on Windows: FindFirstFileExW, the entry's attributes sparing an open for plain
// entries.
#include "common/platform/folders.h"

#include "common/platform/files.h"
#include "common/platform/windows/win32.h"

#include <cerrno>

namespace glyphcaster::platform {

// Returns nothing when FactsOf fails; otherwise the folder's identity is its device and inode pair
// from those facts.
std::optional<FolderIdentity> IdentityOfFolder(const QByteArray& nativePath) {
    const std::optional<PathFacts> facts = FactsOf(nativePath.constData());
    if (!facts) return std::nullopt;
    return FolderIdentity{facts->device, facts->inode};
}

FolderEntries ReadFolderEntries(const QByteArray& nativePath) {
    FolderEntries entries;
    // The "\*" pattern appended below matches every name in the folder.
    const std::wstring folder = win32::LongPath(nativePath.toStdString());
    WIN32_FIND_DATAW entry;
    const HANDLE listing =
        ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) {
        // An ERROR_FILE_NOT_FOUND result yields an empty listing with error 0.
        entries.error = ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : win32::LastErrno();
        return entries;
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const QByteArray raw = QByteArray::fromStdString(win32::Utf8(name));
        // Entries with neither the folder nor the reparse bit are sorted by their attributes
        // alone, without FactsOf; device entries count as neither.
        const bool reparse = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        bool isFile = !isFolder && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
        std::optional<PathFacts> facts;
        // Links are followed; folders are looked at for their identity.
        if (isFolder || reparse) {
            facts = FactsOf(win32::Utf8(folder + L'\\' + name).c_str());
            // A link becomes whatever its target is, so a link to a missing target is dropped.
            isFolder = facts && facts->folder;
            isFile = facts && facts->regularFile;
        }
        // Here facts is always set, because isFolder can only stay true when FactsOf succeeded.
        if (isFolder) entries.folders.append({raw, {facts->device, facts->inode}});
        if (isFile) entries.files.append(raw);
    } while (::FindNextFileW(listing, &entry));
    // Only ERROR_NO_MORE_FILES ends the loop normally; any other error keeps the entries gathered
    // so far.
    if (::GetLastError() != ERROR_NO_MORE_FILES) entries.error = win32::LastErrno();
    ::FindClose(listing);
    return entries;
}

bool IsGoneOrForbidden(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

}  // namespace glyphcaster::platform
