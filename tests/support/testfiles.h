#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace glyphcaster::testing {

void WriteFileBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& path);
// Names in the folder, hidden ones included, sorted.
QStringList EntriesOf(const QString& folder);

}  // namespace glyphcaster::testing
