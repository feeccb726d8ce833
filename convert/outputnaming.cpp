// Where a picture's result goes and what it is called, and the names a run has given out.
#include "convert/outputnaming.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/failure.h"
#include "common/paths.h"

namespace glyphcaster {

namespace {
QString ExtensionFor(OutputFormat format) {
    switch (format) {
        case OutputFormat::Html:
            return QStringLiteral(".html");
        case OutputFormat::Ansi:
            return QStringLiteral(".ans");
        case OutputFormat::Text:
            break;
    }
    return QStringLiteral(".txt");
}

// The folder's place below base ("a/b/"), or "" for base itself. A folder outside base has no
// place there: refused, never written outside the output folder.
QString PlaceBelow(const QString& base, const QString& folder) {
    const QString relative =
        QDir(QFileInfo(base).absoluteFilePath())
            .relativeFilePath(
                QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath());
    if (relative == QLatin1String(".")) return {};
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
        QDir::isAbsolutePath(relative))
        throw Failure(QStringLiteral("it is not inside the --tree folder \"%1\"").arg(base));
    return relative + kSeparator;
}
}  // namespace

QString OutputFileName(const QString& source, OutputFormat format, bool keepUndottedNames) {
    const QStringList pieces = FileNameOf(source).split(u'.');
    if (keepUndottedNames && pieces.size() == 1) return pieces.first() + ExtensionFor(format);
    QString name;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) name += pieces.at(i) + u'.';
    name.chop(1);
    return name + ExtensionFor(format);
}

QString OutputPathFor(const ConversionOptions& options, const QString& source) {
    const QString name = OutputFileName(source, options.format, options.keepUndottedNames);
    // A source named without a folder (as a shell passes "photo.jpg") lies in the working
    // folder: its result goes there too, not into the root folder a leading separator names.
    const QString folder = FolderOf(source);
    switch (options.output) {
        case OutputChoice::Folder:
            if (!options.treeBase.isEmpty())
                return CollapseSeparators(options.outputFolder + kSeparator +
                                          PlaceBelow(options.treeBase, folder) + name);
            return CollapseSeparators(options.outputFolder + kSeparator + name);
        case OutputChoice::BesideSource:
            return folder.isEmpty() ? name : CollapseSeparators(folder + kSeparator + name);
        case OutputChoice::Neither:
            break;
    }
    const QString defaultName = StripExtension(FileNameOf(source)) + ExtensionFor(options.format);
    return folder.isEmpty() ? defaultName : folder + kSeparator + defaultName;
}

QString ResultNames::Claim(const QString& path, const QString& source) {
    const QString extension = ExtensionOf(FileNameOf(path)) != FileNameOf(path)
                                  ? u'.' + ExtensionOf(FileNameOf(path))
                                  : QString();
    const QString stem = path.chopped(extension.size());
    QString candidate = path;
    // Names are compared without regard to letter case: on a FAT stick "Photo.txt" is the file
    // "photo.txt" is.
    for (int n = 2;; ++n) {
        const auto claimed = sourceOf_.constFind(candidate.toCaseFolded());
        if (claimed == sourceOf_.cend() || *claimed == source) break;
        candidate = stem + QStringLiteral(" (%1)").arg(n) + extension;
    }
    sourceOf_.insert(candidate.toCaseFolded(), source);
    return candidate;
}

}  // namespace glyphcaster
