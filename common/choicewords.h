#pragma once

// The words of a choice's table (each value's FactsOf(value).word), joined for prose.
#include <QList>
#include <QString>
#include <QStringList>

namespace glyphcaster {

// "a, b or c".
template <typename Value>
QString WordsInProse(const QList<Value>& values) {
    QStringList words;
    for (const Value& value : values) words << QLatin1String(FactsOf(value).word);
    const QString last = words.takeLast();
    return words.isEmpty() ? last
                           : words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace glyphcaster
