// File attributes in the program's own terms, read from what the platform says of a path.
#include "common/fileattributes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "common/paths.h"
#include "common/platform/files.h"

namespace glyphcaster {

namespace {

const QSet<QString> kVirtualFileSystems = {
    QStringLiteral("proc"),    QStringLiteral("sysfs"),   QStringLiteral("devtmpfs"),
    QStringLiteral("devpts"),  QStringLiteral("cgroup"),  QStringLiteral("cgroup2"),
    QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("securityfs"),
};

// Mount points in /proc/self/mountinfo escape blanks and backslashes as octal codes.
QString UnescapedMountPoint(const QByteArray& field) {
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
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
    static const QSet<QString> points = [] {
        QSet<QString> found = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                               QStringLiteral("/dev"), QStringLiteral("/run")};
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
        while (!table.atEnd()) {
            // "id parent major:minor root mount-point options ... - type source options"
            const QByteArray line = table.readLine().trimmed();
            const QList<QByteArray> fields = line.split(' ');
            const qsizetype dash = fields.indexOf("-");
            if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
            const QString type = QString::fromLatin1(fields.at(dash + 1));
            const QString point = UnescapedMountPoint(fields.at(4));
            if (kVirtualFileSystems.contains(type) ||
                (type == QLatin1String("tmpfs") && IsUnderRun(point)))
                found.insert(point);
        }
        return found;
    }();
    return points;
}

bool IsTrashFolder(const QString& path) {
    static const QRegularExpression trashName(QStringLiteral("^\\.Trash(-[0-9]+)?$"));
    if (trashName.match(FileNameOf(path)).hasMatch()) return true;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return path == dataHome + QStringLiteral("/Trash") ||
           path == QDir::homePath() + QStringLiteral("/.local/share/Trash");
}

bool IsSystemPath(const QString& path) {
    return VirtualMountPoints().contains(path) || IsTrashFolder(path);
}

QString RealPath(const QString& path) {
    const std::optional<std::string> resolved = platform::RealPathOf(NativePath(path).constData());
    return resolved ? PathFromNative(QByteArray::fromStdString(*resolved)) : QString();
}

}  // namespace

bool IsSystemFolder(const QString& path) {
    const QString folder = WithoutTrailingSeparators(CollapseSeparators(path));
    if (IsSystemPath(folder)) return true;
    // A link leads to a system folder as surely as its own path does.
    const std::optional<platform::PathFacts> own =
        platform::FactsOf(NativePath(folder).constData(), platform::Links::NotFollowed);
    if (!own || !own->link) return false;
    const QString target = RealPath(folder);
    return !target.isEmpty() && IsSystemPath(target);
}

std::optional<quint32> FileAttributesOf(const QString& path) {
    const QByteArray encoded = NativePath(path);
    if (path.isEmpty()) return std::nullopt;
    const std::optional<platform::PathFacts> own =
        platform::FactsOf(encoded.constData(), platform::Links::NotFollowed);
    if (!own) return std::nullopt;
    platform::PathFacts followed = *own;
    quint32 total = 0;
    if (own->link) {
        total |= kAttrReparsePoint;
        if (const std::optional<platform::PathFacts> target =
                platform::FactsOf(encoded.constData()))
            followed = *target;
    }
    if (followed.folder) total |= kAttrDirectory;
    if (followed.regularFile) total |= kAttrArchive;
    if (FileNameOf(WithoutTrailingSeparators(CollapseSeparators(path))).startsWith(u'.'))
        total |= kAttrHidden;
    if ((total & kAttrDirectory) && IsSystemFolder(path)) return total | kAttrHidden | kAttrSystem;
    if (own->noWriteBits) total |= kAttrReadOnly;
    return total;
}

}  // namespace glyphcaster
