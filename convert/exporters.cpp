#include "convert/exporters.h"

#include <charconv>

namespace glyphcaster {

namespace {

struct Colour {
    int red, green, blue;
    bool operator==(const Colour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

Colour ColourOf(PixelValue pixel) {
    return {pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255};
}

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;  // not a UTF-8 continuation byte
}

// Calls write(colour, run) for each run of characters of one colour in each row, and endRow()
// after each row. A character is one whole UTF-8 sequence; carriage returns belong to no run.
// Works on the bytes as they are: a photo's every character may be a run of its own, so nothing
// is made per character.
template <typename Write, typename EndRow>
void ForEachRun(const ColouredText& coloured, Write write, EndRow endRow) {
    const QByteArray& text = coloured.text;
    QByteArray run;
    qsizetype start = 0;
    for (int row = 0; row < coloured.rows() && start >= 0; ++row) {
        const qsizetype newline = text.indexOf('\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        Colour runColour{};
        int column = -1;
        for (qsizetype i = start; i < end; ++i) {
            const char byte = text.at(i);
            if (byte == '\r') continue;
            if (StartsCharacter(byte)) {
                const Colour colour = ColourOf(coloured.ColourAt(row, ++column));
                if (!run.isEmpty() && !(colour == runColour)) {
                    write(runColour, run);
                    run.clear();
                }
                runColour = colour;
            }
            run += byte;
        }
        if (!run.isEmpty()) write(runColour, run);
        run.clear();
        endRow();
        start = newline < 0 ? -1 : newline + 1;
    }
}

// The characters the toolkit's HTML escaping replaces, replaced the same way; they are all ASCII,
// so the UTF-8 bytes can be escaped as they are.
void AppendHtmlEscaped(QByteArray& out, const QByteArray& text) {
    for (const char byte : text) {
        switch (byte) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += byte;
        }
    }
}

void AppendCssColour(QByteArray& out, const Colour& colour) {
    static const char kDigits[] = "0123456789abcdef";
    const char css[] = {'#',
                        kDigits[colour.red >> 4],
                        kDigits[colour.red & 15],
                        kDigits[colour.green >> 4],
                        kDigits[colour.green & 15],
                        kDigits[colour.blue >> 4],
                        kDigits[colour.blue & 15]};
    out.append(css, sizeof css);
}

void AppendNumber(QByteArray& out, int value) {
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end - digits);
}

}  // namespace

QByteArray HtmlPage(const ColouredText& coloured, const QString& title) {
    QByteArray page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        title.toHtmlEscaped().toUtf8() +
        "</title>\n<style>body{background:#ffffff;margin:0}"
        "pre{font-family:monospace;line-height:1;margin:0}</style>\n</head>\n<body><pre>\n";
    ForEachRun(
        coloured,
        [&page](const Colour& colour, const QByteArray& run) {
            page += "<span style=\"color:";
            AppendCssColour(page, colour);
            page += "\">";
            AppendHtmlEscaped(page, run);
            page += "</span>";
        },
        [&page] { page += '\n'; });
    page += "</pre></body>\n</html>\n";
    return page;
}

QByteArray AnsiText(const ColouredText& coloured) {
    QByteArray text;
    ForEachRun(
        coloured,
        [&text](const Colour& colour, const QByteArray& run) {
            text += "\x1b[38;2;";
            AppendNumber(text, colour.red);
            text += ';';
            AppendNumber(text, colour.green);
            text += ';';
            AppendNumber(text, colour.blue);
            text += 'm';
            text += run;
        },
        [&text] { text += "\x1b[0m\n"; });
    return text;
}

QByteArray ResultBytes(const ColouredText& coloured, OutputFormat format, const QString& title) {
    switch (format) {
        case OutputFormat::Html:
            return HtmlPage(coloured, title);
        case OutputFormat::Ansi:
            return AnsiText(coloured);
        case OutputFormat::Text:
            break;
    }
    return coloured.text;
}

}  // namespace glyphcaster
