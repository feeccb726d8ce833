#pragma once

#include <QStringList>
#include <functional>

namespace glyphcaster::testing {

// Runs work as an unprivileged user (nobody) in a child process when the tests run as root, so
// that permission checks apply; runs it directly otherwise. Returns the lines work produced.
QStringList RunUnprivileged(const std::function<QStringList()>& work);

}  // namespace glyphcaster::testing
