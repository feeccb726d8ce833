#pragma once

#include <QString>
#include <stdexcept>

namespace glyphcaster {

// A failure that a reporting command shows in the error report. The description is the text the
// user reads, so it names the path and the reason.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

// A write that failed because its file system is full (or the user's quota is used up): space
// that other writes hold may be given back and the write tried again.
class OutOfSpace : public Failure {
public:
    using Failure::Failure;
};

}  // namespace glyphcaster
