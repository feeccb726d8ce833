// Converters' output read into a terminal's cells.
#include "bench/terminalart.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "convert/exporters.h"

namespace glyphcaster::bench {

namespace {

// The colours and reverse video in effect, as Select Graphic Rendition leaves them.
class Pen {
public:
    Pen(TerminalColours start, bool withColours) : start_(start), withColours_(withColours) {
        Reset();
    }

    SeenCell Cell(char32_t character) const {
        return reverse_ ? SeenCell{character, background_, foreground_}
                        : SeenCell{character, foreground_, background_};
    }

    // The parameters of one "ESC [ ... m", as written between the brackets.
    void Apply(const QString& parameters) {
        const QStringList fields = parameters.split(u';');
        for (qsizetype k = 0; k < fields.size(); ++k) {
            const QStringList parts = fields[k].split(u':');
            const int code = parts[0].toInt();  // empty: 0
            if (code == 38 || code == 48) {
                const std::optional<QRgb> colour = parts.size() > 1
                                                       ? ExtendedColour(parts.mid(1), nullptr)
                                                       : ExtendedColour(fields.mid(k + 1), &k);
                if (colour && withColours_) (code == 38 ? foreground_ : background_) = *colour;
            } else {
                ApplyCode(code);
            }
        }
    }

private:
    void Reset() {
        foreground_ = start_.foreground;
        background_ = start_.background;
        reverse_ = false;
    }

    void ApplyCode(int code) {
        if (code == 0) Reset();
        if (code == 7) reverse_ = true;
        if (code == 27) reverse_ = false;
        if (!withColours_) return;
        if (code >= 30 && code <= 37) foreground_ = XtermColour(code - 30);
        if (code >= 90 && code <= 97) foreground_ = XtermColour(code - 90 + 8);
        if (code == 39) foreground_ = start_.foreground;
        if (code >= 40 && code <= 47) background_ = XtermColour(code - 40);
        if (code >= 100 && code <= 107) background_ = XtermColour(code - 100 + 8);
        if (code == 49) background_ = start_.background;
    }

    // The colour after 38 or 48: "5;N" or "2;R;G;B" (with colons, "2::R:G:B" too, its colour
    // space left empty). Where the arguments are the following fields, *consumed moves past
    // those taken.
    static std::optional<QRgb> ExtendedColour(const QStringList& arguments, qsizetype* consumed) {
        if (arguments.isEmpty()) return std::nullopt;
        const int kind = arguments[0].toInt();
        auto take = [&](qsizetype count) {
            if (consumed) *consumed += count;
        };
        if (kind == 5 && arguments.size() >= 2) {
            take(2);
            return XtermColour(qBound(0, arguments[1].toInt(), 255));
        }
        if (kind == 2 && arguments.size() >= 4) {
            // Colons may name a colour space before the three values: the values are the last
            // three of the sub-parameters; fields hold exactly three.
            const qsizetype first = consumed ? 1 : arguments.size() - 3;
            take(4);
            return qRgb(qBound(0, arguments[first].toInt(), 255),
                        qBound(0, arguments[first + 1].toInt(), 255),
                        qBound(0, arguments[first + 2].toInt(), 255));
        }
        take(arguments.size());  // not understood: nothing after it can be read either
        return std::nullopt;
    }

    TerminalColours start_;
    bool withColours_;
    QRgb foreground_ = 0, background_ = 0;
    bool reverse_ = false;
};

bool Between(uint c, uint low, uint high) {
    return c >= low && c <= high;
}

// The index of the last code point of the escape that starts at text[at] (ESC); a Select
// Graphic Rendition in it goes to the pen.
qsizetype EndOfEscape(const QList<uint>& text, qsizetype at, Pen& pen) {
    qsizetype i = at + 1;
    if (i >= text.size()) return at;
    if (text[i] == '[') {  // control sequence: parameters, intermediates, a final byte
        const qsizetype from = ++i;
        while (i < text.size() && Between(text[i], 0x30, 0x3F)) ++i;
        const qsizetype parametersEnd = i;
        while (i < text.size() && Between(text[i], 0x20, 0x2F)) ++i;
        if (i >= text.size()) return text.size() - 1;
        QString parameters;
        for (qsizetype k = from; k < parametersEnd; ++k) parameters += QChar(char16_t(text[k]));
        const bool isPrivate = !parameters.isEmpty() && Between(text[from], '<', '?');
        if (text[i] == 'm' && parametersEnd == i && !isPrivate) pen.Apply(parameters);
        return i;
    }
    if (text[i] == ']' || text[i] == 'P' || text[i] == '_' || text[i] == '^') {
        // A string, ended by BEL or ESC backslash.
        for (++i; i < text.size(); ++i) {
            if (text[i] == 0x07) return i;
            if (text[i] == 0x1B && i + 1 < text.size() && text[i + 1] == '\\') return i + 1;
        }
        return text.size() - 1;
    }
    while (i < text.size() && Between(text[i], 0x20, 0x2F)) ++i;  // ESC ( B and the like
    return qMin(i, text.size() - 1);
}

}  // namespace

TerminalRows TerminalCellsOf(const QByteArray& bytes, TerminalColours start, bool withColours) {
    const QList<uint> text = QString::fromUtf8(bytes).toUcs4();
    Pen pen(start, withColours);
    const SeenCell blank{U' ', start.foreground, start.background};
    TerminalRows rows(1);
    std::size_t column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uint c = text[i];
        if (c == 0x1B) {
            i = EndOfEscape(text, i, pen);
        } else if (c == '\n') {  // the terminal's line discipline adds the carriage return
            rows.emplace_back();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (c >= 0x20 && c != 0x7F && !Between(c, 0x80, 0x9F)) {
            std::vector<SeenCell>& row = rows.back();
            if (row.size() <= column) row.resize(column + 1, blank);
            row[column++] = pen.Cell(char32_t(c));
        }
    }
    // Rows with no cell at all after the art are line ends, not art (ours ends its text with an
    // empty line); a blank row of the art is written as spaces.
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace glyphcaster::bench
