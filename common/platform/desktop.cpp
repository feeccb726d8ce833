// The desktop's opener on Linux: xdg-open, which every freedesktop desktop provides.
#include "common/platform/desktop.h"

namespace glyphcaster::platform {

Command OpenWithTheDesktop(const QString& path) {
    return {QStringLiteral("xdg-open"), {path}};
}

}  // namespace glyphcaster::platform
