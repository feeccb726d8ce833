// The system's own folders on Windows: the recycle bin and the volume's own folder at a drive's
// root, the known folders, and the font that ships beside the program.
#include "common/platform/systemfolders.h"

#include "common/platform/windows/win32.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/paths.h"

namespace glyphcaster::platform {

namespace {
QString KnownFolder(REFKNOWNFOLDERID which) {
    PWSTR path = nullptr;
    QString found;
    if (::SHGetKnownFolderPath(which, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        found = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return found;
}

// "C:/$Recycle.Bin" and "C:/System Volume Information", by the path as written: the folders
// Windows keeps at the root of every volume.
bool IsVolumeSystemFolder(const QString& path) {
    const QString name = FileNameOf(path);
    const QString parent = QFileInfo(path).path();
    const bool atRoot = QDir(parent).isRoot() || parent.endsWith(u':') || parent.endsWith(u'/');
    return atRoot &&
           (name.compare(QLatin1String("$Recycle.Bin"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("System Volume Information"), Qt::CaseInsensitive) == 0);
}

// The program's folder: fonts ship in "fonts" beside the executable.
QString ProgramFolder() {
    return QFileInfo(QString::fromStdWString([] {
               std::wstring path(MAX_PATH, L'\0');
               path.resize(::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
               return path;
           }()))
        .absolutePath();
}
}  // namespace

// Names starting with a dot stay hidden as on other systems, for files brought from them.
bool IsHiddenName(const QString& name) {
    return name.startsWith(u'.');
}

QString HiddenNameRule() {
    return QStringLiteral("its name starts with '.'");
}

QString DesktopOrHomeFolder() {
    const QString desktop = KnownFolder(FOLDERID_Desktop);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

bool IsSystemFolderPath(const QString& path) {
    return IsVolumeSystemFolder(path);
}

QString MonospaceFontFile() {
    return ProgramFolder() + QStringLiteral("/fonts/DejaVuSansMono.ttf");
}

QString FallbackFontFile() {
    return ProgramFolder() + QStringLiteral("/fonts/DejaVuSans.ttf");
}

}  // namespace glyphcaster::platform
