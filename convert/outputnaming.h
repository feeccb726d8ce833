#pragma once

#include <QHash>
#include <QString>

#include "convert/conversionoptions.h"

namespace glyphcaster {

// The result's file name for a source: its name without the last extension, plus ".txt" (or
// ".html", ".ans" for the other formats). "photo.final.jpg" gives "photo.final.txt"; "README"
// gives ".txt", or "README.txt" when undotted names are kept.
QString OutputFileName(const QString& source, OutputFormat format = OutputFormat::Text,
                       bool keepUndottedNames = false);

// Where a source's result goes with these choices: the chosen folder (at the source's place below
// the tree base, when there is one), or beside the source (also when neither choice is made).
// Throws Failure for a source outside the tree base.
QString OutputPathFor(const ConversionOptions& options, const QString& source);

// The results of one run. A result written earlier in the run from another source is never
// replaced: the later one gets "name (2).txt", then "(3)", and so on. The same source always gets
// its own name back, and results of earlier runs are replaced as before. Names differing only in
// letter case count as the same name, as they are on the FAT and exFAT sticks results go to.
class ResultNames {
public:
    QString Claim(const QString& path, const QString& source);

private:
    QHash<QString, QString> sourceOf_;  // path written in this run, case-folded -> its source
};

}  // namespace glyphcaster
