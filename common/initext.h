#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>

namespace glyphcaster {

// INI text in the format of the toolkit's settings files (the format QSettings reads and
// writes), read and edited in place. A change rewrites the one line that holds its key and
// leaves every other byte of the text as it was, so other programs' sections, comments and
// hand-made layout survive.
class IniText {
public:
    explicit IniText(QByteArray bytes = {}) : bytes_(std::move(bytes)) {}

    // The value of a key, as the toolkit would read it; the last line of the key counts. A value
    // written as a list (unquoted commas) comes back with its items joined by ",".
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // Every key of the section with its value, read as Value reads one, in one pass.
    QHash<QString, QString> SectionValues(const QString& section) const;
    // Replaces the value of the key's last line, or adds the key at the end of its section (the
    // section at the end of the text when it has none).
    void SetValue(const QString& section, const QString& key, const QString& value);

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The encodings of a key and of a text value on a line, as the toolkit writes them.
QByteArray EscapedIniKey(const QString& key);
QString UnescapedIniKey(QByteArrayView key);
QByteArray EscapedIniValue(const QString& value);
QString UnescapedIniValue(QByteArrayView value);

}  // namespace glyphcaster
