#pragma once

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QString>
#include <optional>

namespace glyphcaster {

// The hot spot a cursor file (.cur) stores for its first picture; empty for anything else.
std::optional<QPoint> CursorFileHotSpot(const QByteArray& bytes);

// A pointer from a cursor file, with the hot spot the file stores (the picture's centre when it
// stores none). Throws Failure when the file holds no picture.
QCursor LoadCursorFile(const QString& path);

}  // namespace glyphcaster
