// The system's own folders and hidden names on Linux: the mount table's virtual file systems,
// the freedesktop trash folders, and dot-files.
#include "common/platform/systemfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "common/paths.h"

namespace glyphcaster::platform {

namespace {

// File system types whose every mount point counts as the system's own, whatever path it is
// mounted on.
const QSet<QString> kVirtualFileSystems = {
    QStringLiteral("proc"),    QStringLiteral("sysfs"),   QStringLiteral("devtmpfs"),
    QStringLiteral("devpts"),  QStringLiteral("cgroup"),  QStringLiteral("cgroup2"),
    QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("securityfs"),
};

// Mount points in /proc/self/mountinfo escape blanks and backslashes as octal codes.
QString UnescapedMountPoint(const QByteArray& field) {
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Takes a backslash as an escape only when three more characters follow it and they parse
        // as octal; otherwise the backslash is copied as it is. For example "a\040b" becomes "a
        // b", since octal 040 is 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path += char(code);
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return PathFromNative(path);
}

bool IsUnderRun(const QString& mountPoint) {
    return mountPoint == QLatin1String("/run") || mountPoint.startsWith(QLatin1String("/run/"));
}

// The virtual file systems' mount points, read once: they do not move while a program runs.
const QSet<QString>& VirtualMountPoints() {
    // Built on the first call only; later calls return the same set.
    static const QSet<QString> points = [] {
        QSet<QString> found = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                               QStringLiteral("/dev"), QStringLiteral("/run")};
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        // Without a readable table only the four usual points are known.
        if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
        while (!table.atEnd()) {
            // "id parent major:minor root mount-point options ... - type source options"
            const QByteArray line = table.readLine().trimmed();
            const QList<QByteArray> fields = line.split(' ');
            // The dash ends the optional fields, whose number varies, so the type is found after
            // it rather than at a fixed place.
            const qsizetype dash = fields.indexOf("-");
            // Skips short or malformed lines rather than failing the whole read.
            if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
            const QString type = QString::fromLatin1(fields.at(dash + 1));
            // The fifth field (index 4) is the mount point.
            const QString point = UnescapedMountPoint(fields.at(4));
            // tmpfs counts only under /run, so a tmpfs such as /tmp is still scanned.
            if (kVirtualFileSystems.contains(type) ||
                (type == QLatin1String("tmpfs") && IsUnderRun(point)))
                found.insert(point);
        }
        return found;
    }();
    return points;
}

bool IsTrashFolder(const QString& path) {
    // Matches ".Trash" and ".Trash-1000", but not ".Trash-" or ".Trashes".
    static const QRegularExpression trashName(QStringLiteral("^\\.Trash(-[0-9]+)?$"));
    if (trashName.match(FileNameOf(path)).hasMatch()) return true;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Exact string comparisons: a path written another way (a trailing slash, say) does not match.
    return path == dataHome + QStringLiteral("/Trash") ||
           path == QDir::homePath() + QStringLiteral("/.local/share/Trash");
}

bool IsSystemPath(const QString& path) {
    // Only the mount point itself matches, so "/proc/1" is not caught here.
    return VirtualMountPoints().contains(path) || IsTrashFolder(path);
}

}  // namespace

// "." and ".." count as hidden too.
bool IsHiddenName(const QString& name) {
    return name.startsWith(u'.');
}

QString HiddenNameRule() {
    return QStringLiteral("its name starts with '.'");
}

QString DesktopOrHomeFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to home when the desktop location is not an existing folder.
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

bool IsSystemFolderPath(const QString& path) {
    return IsSystemPath(path);
}

// Fixed paths; nothing checks that the font is installed.
QString MonospaceFontFile() {
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

QString FallbackFontFile() {
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

}  // namespace glyphcaster::platform
