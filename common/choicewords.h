#pragma once

// The words of a choice's table (each value's FactsOf(value).word), joined for prose.
#include <QList>
#include <QString>
#include <QStringList>

namespace glyphcaster {

// "a, b or c" (or "a, b and c" with the last joined by "and").
inline QString InProse(QStringList words, const QString& last = QStringLiteral("or")) {
    if (words.isEmpty()) return {};
    const QString final = words.takeLast();
    return words.isEmpty() ? final : words.join(QStringLiteral(", ")) + u' ' + last + u' ' + final;
}

template <typename Value>
QStringList WordsOf(const QList<Value>& values) {
    QStringList words;
    for (const Value& value : values) words << QLatin1String(FactsOf(value).word);
    return words;
}

template <typename Value>
QString WordsInProse(const QList<Value>& values) {
    return InProse(WordsOf(values));
}

}  // namespace glyphcaster
