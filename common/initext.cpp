// The settings file's INI text, read and edited line by line so that other sections stay as they
// are.
#include "common/initext.h"

#include <QList>
#include <QStringEncoder>
#include <QStringList>

namespace glyphcaster {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int OctalValue(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// One logical line of the text: [start, end) without leading blanks and without its line break.
// A quoted value may run over several physical lines, a backslash before a line break joins two,
// and an unquoted ";" ends the line (what follows is a comment). A line that opens a section
// always does, even after another program's unbalanced quote, so that an existing section is
// always found and never added a second time.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;  // the first "=" outside quotes, -1 when there is none
};

bool OpensSection(QByteArrayView data, qsizetype lineBreak) {
    qsizetype next = lineBreak;
    while (next < data.size() && IsBlank(data[next])) ++next;
    return next < data.size() && data[next] == '[';
}

// Where the physical line holding pos ends, a trailing comment included.
qsizetype PhysicalLineEnd(QByteArrayView data, qsizetype pos) {
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') ++pos;
    return pos;
}

// Other programs may start the file with a UTF-8 byte-order mark: kept, and read past.
qsizetype TextStart(QByteArrayView data) {
    return data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

std::optional<Line> NextLine(QByteArrayView data, qsizetype& pos) {
    for (;;) {
        while (pos < data.size() && IsBlank(data[pos])) ++pos;
        if (pos >= data.size()) return std::nullopt;
        if (data[pos] != ';') break;
        while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r') ++pos;
    }
    Line line;
    line.start = pos;
    bool inQuotes = false;
    while (pos < data.size()) {
        const char c = data[pos];
        if ((c == '\n' || c == '\r' || c == ';') && !inQuotes) break;
        if ((c == '\n' || c == '\r') && OpensSection(data, pos)) break;
        ++pos;
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && line.equals < 0) {
            line.equals = pos - 1;
        } else if (c == '\\' && pos < data.size()) {
            const char escaped = data[pos++];
            if (pos < data.size() &&
                ((escaped == '\n' && data[pos] == '\r') || (escaped == '\r' && data[pos] == '\n')))
                ++pos;
        }
    }
    line.end = pos;
    return line;
}

// The section a "[...]" line opens: "" for the general section.
QString SectionName(QByteArrayView header) {
    qsizetype close = header.indexOf(']');
    if (close < 0) close = header.size();
    const QByteArrayView name = header.first(close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1));
    return UnescapedIniKey(name);
}

struct Entry {
    QString section;
    QString key;
    Line line;
};

// Every key line of the text with its section, and for each section the end of its last line.
struct Layout {
    QList<Entry> entries;
    QList<std::pair<QString, qsizetype>> sectionEnds;  // in text order, one per "[...]" block
};

Layout LayoutOf(QByteArrayView data) {
    Layout layout;
    QString section;
    qsizetype pos = TextStart(data);
    while (const std::optional<Line> line = NextLine(data, pos)) {
        const QByteArrayView text = data.sliced(line->start, line->end - line->start);
        if (text.startsWith('[')) {
            section = SectionName(text);
            layout.sectionEnds.append({section, PhysicalLineEnd(data, line->end)});
            continue;
        }
        if (!layout.sectionEnds.isEmpty())
            layout.sectionEnds.last().second = PhysicalLineEnd(data, line->end);
        if (line->equals < 0) continue;
        const QByteArrayView key = data.sliced(line->start, line->equals - line->start).trimmed();
        layout.entries.append({section, UnescapedIniKey(key), *line});
    }
    return layout;
}

// The line break the text uses: CR LF, a lone CR (old Mac files) or LF.
QByteArray LineBreakOf(const QByteArray& data) {
    if (data.contains("\r\n")) return QByteArrayLiteral("\r\n");
    if (data.contains('\r') && !data.contains('\n')) return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

void ChopTrailingBlanks(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.endsWith(u' ') || text.endsWith(u'\t'))) text.chop(1);
}

// The escape after the backslash before raw[i]: what it stands for is added to text; returns
// where the value goes on.
qsizetype ReadEscape(QByteArrayView raw, qsizetype i, QString& text) {
    const char code = raw[i++];
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                           {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    for (const auto& escape : kEscapes)
        if (code == escape[0]) {
            text += QLatin1Char(escape[1]);
            return i;
        }
    if (code == 'x' || OctalValue(code) >= 0) {
        const bool hex = code == 'x';
        char16_t value = hex ? 0 : char16_t(OctalValue(code));
        bool any = !hex;
        while (i < raw.size() && (hex ? HexValue(raw[i]) : OctalValue(raw[i])) >= 0) {
            value =
                char16_t(value * (hex ? 16 : 8) + (hex ? HexValue(raw[i]) : OctalValue(raw[i])));
            ++i;
            any = true;
        }
        if (any) text += QChar(value);
    } else if ((code == '\n' || code == '\r') && i < raw.size() &&
               (raw[i] == '\n' || raw[i] == '\r') && raw[i] != code) {
        ++i;  // a line joined by a backslash
    }
    return i;
}

// The pieces of a value: one text, or several when unquoted commas make it a list.
QStringList ValuePieces(QByteArrayView raw) {
    QStringList pieces;
    QString current;
    bool inQuotes = false;
    bool quoted = false;  // the current piece had quotes, so its trailing blanks are its own
    qsizetype keepFrom = 0;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
        keepFrom = current.size();
    };
    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= raw.size()) break;
            i = ReadEscape(raw, i, current);
            keepFrom = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted) ChopTrailingBlanks(current, keepFrom);
            pieces << current;
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
            current += QString::fromUtf8(raw.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted) ChopTrailingBlanks(current, keepFrom);
    pieces << current;
    return pieces;
}

// "@@x" stands for the text "@x"; the few typed forms a text key may meet are read as text.
QString FromStoredForm(const QString& text) {
    if (!text.startsWith(u'@')) return text;
    if (text.startsWith(QLatin1String("@@"))) return text.sliced(1);
    for (const char* form : {"@ByteArray(", "@String("}) {
        const QLatin1String prefix(form);
        if (text.startsWith(prefix) && text.endsWith(u')'))
            return text.sliced(prefix.size(), text.size() - prefix.size() - 1);
    }
    return text;
}

}  // namespace

QByteArray EscapedIniKey(const QString& key) {
    QByteArray result;
    for (const QChar c : key) {
        const char16_t code = c.unicode();
        if (code == u'/') {
            result += '\\';
        } else if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
                   (code >= u'0' && code <= u'9') || code == u'_' || code == u'-' || code == u'.') {
            result += char(code);
        } else if (code <= 0xFF) {
            result += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        } else {
            result += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        }
    }
    return result;
}

QString UnescapedIniKey(QByteArrayView key) {
    const QString text = QString::fromUtf8(key);
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < text.size()) {
            const bool wide = text.at(i + 1) == u'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            const ushort code =
                first + digits <= text.size() ? text.sliced(first, digits).toUShort(&ok, 16) : 0;
            if (ok) {
                result += QChar(code);
                i = first + digits;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}

QByteArray EscapedIniValue(const QString& value) {
    QString text = value;
    if (text.startsWith(u'@')) text.prepend(u'@');
    if (text.contains(QChar(u'\0'))) text = QStringLiteral("@String(") + text + u')';
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextHexDigit = false;              // "\x1" followed by "2" would read back as "\x12"
    QStringEncoder toUtf8(QStringEncoder::Utf8);  // keeps the halves of a surrogate pair together
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u';' || code == u',' || code == u'=') needsQuotes = true;
        if (escapeNextHexDigit && IsHexDigit(code)) {
            result += "\\x" + QByteArray::number(code, 16);
            continue;
        }
        escapeNextHexDigit = false;
        switch (code) {
            case u'\0':
                result += "\\0";
                escapeNextHexDigit = true;
                break;
            case u'\a':
                result += "\\a";
                break;
            case u'\b':
                result += "\\b";
                break;
            case u'\f':
                result += "\\f";
                break;
            case u'\n':
                result += "\\n";
                break;
            case u'\r':
                result += "\\r";
                break;
            case u'\t':
                result += "\\t";
                break;
            case u'\v':
                result += "\\v";
                break;
            case u'"':
            case u'\\':
                result += '\\';
                result += char(code);
                break;
            default:
                if (code <= 0x1F) {
                    result += "\\x" + QByteArray::number(code, 16);
                    escapeNextHexDigit = true;
                } else {
                    result += toUtf8(QStringView(&c, 1));
                }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' ')) result = '"' + result + '"';
    return result;
}

QString UnescapedIniValue(QByteArrayView value) {
    QStringList pieces = ValuePieces(value);
    for (QString& piece : pieces) piece = FromStoredForm(piece);
    return pieces.join(u',');
}

std::optional<QString> IniText::Value(const QString& section, const QString& key) const {
    const QHash<QString, QString> values = SectionValues(section);
    const auto found = values.constFind(key);
    if (found == values.cend()) return std::nullopt;
    return *found;
}

QHash<QString, QString> IniText::SectionValues(const QString& section) const {
    QHash<QString, QString> values;
    for (const Entry& entry : LayoutOf(bytes_).entries) {
        if (entry.section != section) continue;
        const Line& line = entry.line;
        const QString value = UnescapedIniValue(
            QByteArrayView(bytes_).sliced(line.equals + 1, line.end - line.equals - 1));
        if (value == QLatin1String("@Invalid()")) {
            values.remove(entry.key);
        } else {
            values.insert(entry.key, value);
        }
    }
    return values;
}

void IniText::SetValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray assignment = EscapedIniKey(key) + '=' + EscapedIniValue(value);
    const Layout layout = LayoutOf(bytes_);
    for (qsizetype i = layout.entries.size() - 1; i >= 0; --i) {
        const Entry& entry = layout.entries.at(i);
        if (entry.section == section && entry.key == key) {
            qsizetype end = entry.line.end;  // blanks before a comment stay with the comment
            while (end > entry.line.equals + 1 &&
                   (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\t'))
                --end;
            bytes_.replace(entry.line.start, end - entry.line.start, assignment);
            return;
        }
    }
    const QByteArray lineBreak = LineBreakOf(bytes_);
    for (qsizetype i = layout.sectionEnds.size() - 1; i >= 0; --i) {
        if (layout.sectionEnds.at(i).first == section) {
            bytes_.insert(layout.sectionEnds.at(i).second, lineBreak + assignment);
            return;
        }
    }
    if (bytes_.size() > TextStart(bytes_)) {
        if (!bytes_.endsWith('\n') && !bytes_.endsWith('\r')) bytes_ += lineBreak;
        bytes_ += lineBreak;
    }
    bytes_ += '[' + EscapedIniKey(section) + ']' + lineBreak + assignment + lineBreak;
}

}  // namespace glyphcaster
