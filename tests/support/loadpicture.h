#pragma once

#include <QImage>
#include <QString>

#include "common/failure.h"
#include "convert/pictureloader.h"

// Tests of the loader that want a picture or a refusal naming the file, as the run reports it.
namespace glyphcaster::testing {

inline QImage LoadPicture(const QString& path) {
    const Outcome<QImage> picture = ReadPicture(path);
    if (!picture)
        throw Failure(
            QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, picture.failure()));
    return picture.value();
}

}  // namespace glyphcaster::testing
