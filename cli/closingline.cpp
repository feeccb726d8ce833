// The command line's closing line: what was done and where it went.
#include "cli/closingline.h"

#include <QStringList>

#include "common/paths.h"
#include "common/printabletext.h"

namespace glyphcaster::cli {

namespace {
// A result's folder as a person names it: without its last separator, "." for the current one.
QString Shown(const QString& folder) {
    if (folder.isEmpty()) return QStringLiteral(".");
    const QString bare = WithoutTrailingSeparators(folder);
    return bare.isEmpty() ? folder : bare;
}
}  // namespace

void ResultPlaces::Written(const QString& resultPath) {
    const QString folder = FolderOf(resultPath);
    if (count_++ == 0) {
        first_ = resultPath;
        sharedFolder_ = folder;
    } else if (folder != sharedFolder_) {
        oneFolder_ = false;
    }
}

QString ResultPlaces::Where() const {
    if (count_ == 0) return {};
    if (toStandardOutput_) return QStringLiteral("to standard output");
    if (count_ == 1) return QStringLiteral("to ") + QuotedInMessage(first_);
    if (oneFolder_)
        return QStringLiteral("into the folder ") + QuotedInMessage(Shown(sharedFolder_));
    // A tree: each result in a folder of its own below the one -o names.
    if (!outputFolder_.isEmpty())
        return QStringLiteral("below the folder ") + QuotedInMessage(outputFolder_);
    return QStringLiteral("beside their pictures");
}

QString ClosingLine(const RunTally& tally) {
    QString line = QStringLiteral("glyphcaster-cli: %1 converted, ").arg(tally.converted);
    if (tally.countsSkipped) line += QStringLiteral("%1 skipped, ").arg(tally.skipped);
    line += QStringLiteral("%1 failed, %2 s").arg(tally.failed).arg(tally.seconds, 0, 'f', 1);
    if (tally.interrupted) line += QStringLiteral(", interrupted");
    QStringList more;
    if (!tally.where.isEmpty()) more << QStringLiteral("written ") + tally.where;
    if (tally.skipped > 0 && !tally.listSkipped)
        more << QStringLiteral("--list-skipped names the skipped");
    if (tally.passedOver > 0)
        more << QStringLiteral("--ext %1 passed over %2 %3 of other extensions")
                    .arg(PrintableText(tally.extension))
                    .arg(tally.passedOver)
                    .arg(tally.passedOver == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    for (const QString& part : std::as_const(more)) line += QStringLiteral("; ") + part;
    return line;
}

QString HowToShowTheArtHere() {
    return QStringLiteral(
        "glyphcaster-cli: -o - shows the art here instead of writing it to files");
}

}  // namespace glyphcaster::cli
