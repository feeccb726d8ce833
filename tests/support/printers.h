#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Test failures show texts as texts, not as arrays of 16-bit numbers.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << "{";
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ",\n " : "") << '"' << texts.at(i).toStdString() << '"';
    *out << "}";
}
