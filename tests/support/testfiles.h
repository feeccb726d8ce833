#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/printers.h"

namespace glyphcaster::testing {

void WriteFileBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& path);
// Fills root with the given number of folders, each holding that many empty files.
void MakeFileTree(const QString& root, int folders, int filesPerFolder);
// Names in the folder, hidden ones included, sorted.
QStringList EntriesOf(const QString& folder);

}  // namespace glyphcaster::testing
