#include "convert/exporters.h"

#include <cstdlib>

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

namespace {
int Squared(int value) {
    return value * value;
}

int DistanceSquared(const int (&a)[3], int red, int green, int blue) {
    return Squared(a[0] - red) + Squared(a[1] - green) + Squared(a[2] - blue);
}

// xterm's cube levels, and the cube level nearest to a value.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
int NearestCubeLevel(int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level)
        if (std::abs(kCubeLevels[level] - value) < std::abs(kCubeLevels[best] - value))
            best = level;
    return best;
}

// xterm's 16 colours, in the order of their codes 30-37 then 90-97.
constexpr int kSixteen[16][3] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                 {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                 {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The escape that sets a run's colour at a depth; empty with no colours.
QByteArray ColourEscape(const Colour& colour, ColourDepth depth) {
    QByteArray escape;
    switch (depth) {
        case ColourDepth::None:
            break;
        case ColourDepth::Sixteen:
            escape = "\x1b[";
            AppendNumber(escape, Ansi16Code(colour.red, colour.green, colour.blue));
            escape += 'm';
            break;
        case ColourDepth::TwoFiftySix:
            escape = "\x1b[38;5;";
            AppendNumber(escape, Xterm256Index(colour.red, colour.green, colour.blue));
            escape += 'm';
            break;
        case ColourDepth::TrueColour:
            escape = "\x1b[38;2;";
            AppendNumber(escape, colour.red);
            escape += ';';
            AppendNumber(escape, colour.green);
            escape += ';';
            AppendNumber(escape, colour.blue);
            escape += 'm';
            break;
    }
    return escape;
}
}  // namespace

int Xterm256Index(int red, int green, int blue) {
    const int r = NearestCubeLevel(red), g = NearestCubeLevel(green), b = NearestCubeLevel(blue);
    const int cube[3] = {kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
    // Greys 8, 18, ..., 238: the nearest to the channels' mean.
    const int step = qBound(0, (((red + green + blue) / 3) - 8 + 5) / 10, 23);
    const int grey[3] = {8 + 10 * step, 8 + 10 * step, 8 + 10 * step};
    if (DistanceSquared(grey, red, green, blue) < DistanceSquared(cube, red, green, blue))
        return 232 + step;
    return 16 + 36 * r + 6 * g + b;
}

int Ansi16Code(int red, int green, int blue) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (DistanceSquared(kSixteen[i], red, green, blue) <
            DistanceSquared(kSixteen[best], red, green, blue))
            best = i;
    return best < 8 ? 30 + best : 90 + best - 8;
}

QByteArray AnsiText(const ColouredText& coloured, ColourDepth depth) {
    QByteArray text;
    QByteArray shown;  // the escape in effect in this row: runs that map to it need none
    ForEachRun(
        coloured,
        [&text, &shown, depth](const Colour& colour, const QByteArray& run) {
            const QByteArray escape = ColourEscape(colour, depth);
            if (escape != shown) text += escape;
            shown = escape;
            text += run;
        },
        [&text, &shown, depth] {
            if (depth != ColourDepth::None) text += "\x1b[0m";
            text += '\n';
            shown.clear();
        });
    return text;
}

QByteArray ResultBytes(const ColouredText& coloured, OutputFormat format, const QString& title,
                       ColourDepth depth) {
    switch (format) {
        case OutputFormat::Html:
            return HtmlPage(coloured, title);
        case OutputFormat::Ansi:
            return AnsiText(coloured, depth);
        case OutputFormat::Text:
            break;
    }
    return coloured.text;
}

}  // namespace glyphcaster
