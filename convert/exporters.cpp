// Writes a rendering as text, an HTML page or ANSI colour text, a few rows at a time.
#include "convert/exporters.h"

#include "art/palette.h"
#include "art/symbols.h"
#include "common/printabletext.h"

#include <cstdlib>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

namespace glyphcaster {

namespace {

struct Colour {
    int red, green, blue;
    bool operator==(const Colour&) const = default;
    quint32 key() const { return quint32(red) << 16 | quint32(green) << 8 | quint32(blue); }
};

Colour ColourOf(PixelValue pixel) {
    return {pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255};
}

bool IsLight(const Colour& colour) {
    return IsLightColour(colour.red, colour.green, colour.blue);
}

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;  // not a UTF-8 continuation byte
}

// What a cell is shown in: its character's colour, and for art of two colours per cell the
// colour behind it.
struct Paint {
    Colour front{};
    Colour back{};
    bool hasBack = false;
    bool operator==(const Paint& other) const {
        return front == other.front && hasBack == other.hasBack && (!hasBack || back == other.back);
    }
    quint64 key() const {
        return hasBack ? (quint64(1) << 48) | quint64(front.key()) << 24 | back.key() : front.key();
    }
    // 24 bits that tell paints apart: a one-colour paint's colour itself.
    quint32 shortKey() const {
        return hasBack ? quint32((key() * 0x9E3779B97F4A7C15ull) >> 40) : front.key();
    }
};

// The colours of one row of a rendering, read straight from the picture's row where its format
// allows.
class RowColours {
public:
    RowColours(const ColouredText& coloured, int row) : coloured_(coloured), row_(row) {
        line_ = LineOf(coloured.picture, row);
        if (coloured.hasBackgrounds()) backLine_ = LineOf(coloured.backgrounds, row);
    }
    Paint At(int column) const {
        Paint paint;
        paint.front = ColourIn(line_, column, coloured_.ColourAt(row_, column));
        if (coloured_.hasBackgrounds()) {
            paint.hasBack = true;
            paint.back = ColourIn(backLine_, column, coloured_.BackgroundAt(row_, column));
        }
        return paint;
    }

private:
    static const QRgb* LineOf(const QImage& picture, int row) {
        const QImage::Format format = picture.format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            return reinterpret_cast<const QRgb*>(picture.constScanLine(row + 1));
        return nullptr;
    }
    Colour ColourIn(const QRgb* line, int column, PixelValue otherwise) const {
        if (line && column < coloured_.columns()) {
            const QRgb rgb = line[column + 1];
            return {qRed(rgb), qGreen(rgb), qBlue(rgb)};
        }
        return ColourOf(otherwise);
    }

    const ColouredText& coloured_;
    int row_;
    const QRgb* line_ = nullptr;
    const QRgb* backLine_ = nullptr;
};

// Calls cell(i) for the byte offset of each cell's start in bytes[start, end) of a row: every
// whole UTF-8 sequence for art of a code point per cell, and for a ramp's characters as seen
// whose row holds as many code points as cells (each character one code point one column wide);
// where CellStartsAsSeen says for other rows of characters as seen.
template <typename Cell>
void ForEachCellStart(const ColouredText& coloured, const char* bytes, qsizetype start,
                      qsizetype end, Cell cell) {
    if (coloured.layout == RampLayout::AsSeen &&
        std::count_if(bytes + start, bytes + end, StartsCharacter) != coloured.columns()) {
        for (const qsizetype offset :
             CellStartsAsSeen(bytes + start, end - start, coloured.columns()))
            cell(start + offset);
        return;
    }
    for (qsizetype i = start; i < end; ++i)
        if (StartsCharacter(bytes[i])) cell(i);
}

// Calls write(paint, data, size) for each run of characters of one paint in each row, and
// endRow() after each row. A character is a whole cell (ForEachCellStart); the row's closing
// carriage return belongs to no run. Works on the bytes as they are: a photo's every character
// may be a run of its own, so nothing is made per character.
template <typename Write, typename EndRow>
void ForEachRun(const ColouredText& coloured, Write write, EndRow endRow) {
    const QByteArray& text = coloured.text;
    const char* bytes = text.constData();
    qsizetype start = 0;
    for (int row = 0; row < coloured.rows() && start >= 0; ++row) {
        const qsizetype newline = text.indexOf('\n', start);
        qsizetype end = newline < 0 ? text.size() : newline;
        if (end > start && bytes[end - 1] == '\r') --end;
        const RowColours colours(coloured, row);
        Paint runColour{};
        qsizetype runStart = start;
        int column = -1;
        ForEachCellStart(coloured, bytes, start, end, [&](qsizetype i) {
            const Paint colour = colours.At(++column);
            if (i > runStart && !(colour == runColour)) {
                write(runColour, bytes + runStart, i - runStart);
                runStart = i;
            }
            runColour = colour;
        });
        if (end > runStart) write(runColour, bytes + runStart, end - runStart);
        endRow();
        start = newline < 0 ? -1 : newline + 1;
    }
}

constexpr qsizetype kPieceSize = 64 * 1024;

// Collects bytes, handing them to the sink whenever a piece is full.
class Pieces {
public:
    explicit Pieces(const ByteSink& sink) : sink_(sink) { bytes_.reserve(2 * kPieceSize); }
    QByteArray& bytes() { return bytes_; }
    void HandOverWhenFull() {
        if (bytes_.size() >= kPieceSize) HandOver();
    }
    void HandOver() {
        if (!bytes_.isEmpty()) sink_(bytes_.constData(), bytes_.size());
        bytes_.truncate(0);  // keeps the room for the next piece
    }

private:
    const ByteSink& sink_;
    QByteArray bytes_;
};

// The bytes of a character a page sets in a box of one character's width (BoxedOnPages: braille,
// which monospace fonts lack, would otherwise make a page a fifth wider than it is high) at data,
// or 0. The text is UTF-8; only a character of more than one byte can be one of them.
int BoxedCharacterAt(const char* data, qsizetype left) {
    const uchar lead = uchar(data[0]);
    if (lead < 0xC0) return 0;
    const int size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (left < size) return 0;
    char32_t character = lead & (0x7F >> size);
    for (int i = 1; i < size; ++i) character = (character << 6) | (uchar(data[i]) & 0x3F);
    return BoxedOnPages(character) ? size : 0;
}

// Whether the page's style sheet needs the boxes' rule (its "b" rule).
bool HasBoxedCharacters(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (BoxedCharacterAt(text.constData() + i, text.size() - i)) return true;
    return false;
}

// The characters the toolkit's HTML escaping replaces, replaced the same way; they are all ASCII,
// so the UTF-8 bytes can be escaped as they are.
void AppendHtmlEscaped(QByteArray& out, const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        if (const int boxed = BoxedCharacterAt(data + i, size - i)) {
            out += "<b>";
            out.append(data + i, boxed);
            out += "</b>";
            i += boxed - 1;
            continue;
        }
        switch (data[i]) {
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
                out += data[i];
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

// The declarations that colour a cell: its character's colour, or with a background the pixel's
// colour behind a black or white character; art of two colours per cell gives both.
void AppendCellColours(QByteArray& out, const Paint& paint, bool background) {
    if (paint.hasBack) {
        out += "color:";
        AppendCssColour(out, paint.front);
        out += ";background:";
        AppendCssColour(out, paint.back);
    } else if (background) {
        out += "background:";
        AppendCssColour(out, paint.front);
        out += IsLight(paint.front) ? ";color:#000" : ";color:#fff";
    } else {
        out += "color:";
        AppendCssColour(out, paint.front);
    }
}

// Short names for the colours that more than one run uses, in the order they reach their second
// run. Colours used once are written where they are used: a name would only add its definition.
// Seen colours are kept as two bits each, so a photo of millions of colours costs 4 MB here, and
// names stop at three characters.
class ColourClasses {
public:
    explicit ColourClasses(const ColouredText& coloured) : seenOnce_(kWords), seenTwice_(kWords) {
        ForEachRun(
            coloured, [this](const Paint& paint, const char*, qsizetype) { Count(paint); }, [] {});
    }
    const std::vector<Paint>& colours() const { return colours_; }
    // The paint's name, or -1 when it has none.
    int IdOf(const Paint& colour) const {
        const auto found = ids_.find(colour.key());
        return found == ids_.end() ? -1 : found->second;
    }

    static void AppendName(QByteArray& out, int id) {
        static const char kFirst[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static const char kNext[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        constexpr int kFirsts = 52, kNexts = 62;
        int length = 1;
        for (int block = kFirsts; id >= block; block *= kNexts) {
            id -= block;
            ++length;
        }
        char name[3];
        for (int i = length - 1; i > 0; --i) {
            name[i] = kNext[id % kNexts];
            id /= kNexts;
        }
        name[0] = kFirst[id];
        out.append(name, length);
    }

private:
    static constexpr size_t kWords = (size_t(1) << 24) / 64;
    static constexpr int kMaxNames = 52 + 52 * 62 + 52 * 62 * 62;

    static bool TestAndSet(std::vector<quint64>& bits, quint32 key) {
        quint64& word = bits[key / 64];
        const quint64 bit = quint64(1) << (key % 64);
        const bool was = (word & bit) != 0;
        word |= bit;
        return was;
    }
    // Paints of two colours are told apart by 24 bits of their own: two that share them only
    // give a name to a paint used once, which the page shows the same.
    void Count(const Paint& colour) {
        const quint32 key = colour.shortKey();
        if (!TestAndSet(seenOnce_, key) || TestAndSet(seenTwice_, key)) return;
        if (int(colours_.size()) == kMaxNames) return;
        if (!ids_.emplace(colour.key(), int(colours_.size())).second) return;
        colours_.push_back(colour);
    }

    std::vector<quint64> seenOnce_, seenTwice_;
    // Not QHash: running out of memory while it grows must fail the picture, not end the program.
    std::unordered_map<quint64, int> ids_;
    std::vector<Paint> colours_;
};

QByteArray NumberText(double value) {
    return QByteArray::number(value, 'g', 6);
}

void WriteHtml(const ColouredText& coloured, const ResultStyle& style, const QString& title,
               Pieces& pieces) {
    const ColourClasses classes(coloured);
    // A name's control characters and bytes that are not UTF-8 are shown as escapes, as the
    // command line shows them: raw, they would reach a terminal the page is printed on, and make
    // the page invalid.
    const QByteArray escapedTitle = PrintableText(title).toHtmlEscaped().toUtf8();
    // A cell is one character width (1ch in a monospace font) wide and cellRatio of them tall.
    const QByteArray cellHeight = NumberText(style.cellRatio) + "ch";
    // Cells with a colour behind them are laid out as cells on their colour are.
    const bool filledCells = style.background || coloured.hasBackgrounds();
    QByteArray& out = pieces.bytes();
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escapedTitle + "</title>\n<style>\n";
    out += filledCells ? "body{background:#000;margin:0}\n" : "body{background:#fff;margin:0}\n";
    out += "pre{font-family:monospace;line-height:" + cellHeight + ";margin:0}\n";
    if (HasBoxedCharacters(coloured.text))
        out += "b{display:inline-block;width:1ch;font-weight:normal;text-align:center}\n";
    // With backgrounds, each run fills its cells' whole height, and a pixel more that the next row
    // paints over, so rows that fall between device pixels leave no gaps.
    out += filledCells ? "i{font-style:normal;display:inline-block;height:calc(" + cellHeight +
                             " + 1px);margin-bottom:-1px;vertical-align:top}\n"
                       : QByteArray("i{font-style:normal}\n");
    for (size_t id = 0; id < classes.colours().size(); ++id) {
        out += '.';
        ColourClasses::AppendName(out, int(id));
        out += '{';
        AppendCellColours(out, classes.colours()[id], style.background);
        out += "}\n";
        pieces.HandOverWhenFull();
    }
    out += kHtmlBodyStart;
    out += "<pre role=\"img\" aria-label=\"Text art of " + escapedTitle + "\">\n";
    ForEachRun(
        coloured,
        [&](const Paint& colour, const char* data, qsizetype size) {
            const int id = classes.IdOf(colour);
            if (id >= 0) {
                out += "<i class=";
                ColourClasses::AppendName(out, id);
            } else {
                out += "<i style=";
                AppendCellColours(out, colour, style.background);
            }
            out += '>';
            AppendHtmlEscaped(out, data, size);
            out += "</i>";
        },
        [&] {
            out += '\n';
            pieces.HandOverWhenFull();
        });
    out += "</pre>\n";
    out += kHtmlPageEnd;
}

// The parameters that set a colour at a depth, as foreground or background: empty with no
// colours.
void AppendColourParameters(QByteArray& escape, const Colour& colour, ColourDepth depth,
                            bool asBackground) {
    switch (depth) {
        case ColourDepth::None:
            return;
        case ColourDepth::Eight:
            AppendNumber(
                escape, Ansi8Code(colour.red, colour.green, colour.blue) + (asBackground ? 10 : 0));
            return;
        case ColourDepth::Sixteen:
            AppendNumber(escape, Ansi16Code(colour.red, colour.green, colour.blue) +
                                     (asBackground ? 10 : 0));
            return;
        case ColourDepth::TwoFiftySix:
            escape += asBackground ? "48;5;" : "38;5;";
            AppendNumber(escape, Xterm256Index(colour.red, colour.green, colour.blue));
            return;
        case ColourDepth::TrueColour:
            escape += asBackground ? "48;2;" : "38;2;";
            AppendNumber(escape, colour.red);
            escape += ';';
            AppendNumber(escape, colour.green);
            escape += ';';
            AppendNumber(escape, colour.blue);
            return;
    }
}

// The escape that sets a run's paint at a depth (with a background: the pixel's colour behind
// black or bright white; of two colours: both); empty with no colours.
QByteArray ColourEscape(const Paint& paint, ColourDepth depth, bool background) {
    QByteArray escape;
    if (depth == ColourDepth::None) return escape;
    escape = "\x1b[";
    if (paint.hasBack) {
        AppendColourParameters(escape, paint.front, depth, false);
        escape += ';';
        AppendColourParameters(escape, paint.back, depth, true);
    } else {
        AppendColourParameters(escape, paint.front, depth, background);
        // Bright white where the terminal has it; an 8-colour one has no code for it.
        const char* white = depth == ColourDepth::Eight ? ";37" : ";97";
        if (background) escape += IsLight(paint.front) ? ";30" : white;
    }
    escape += 'm';
    return escape;
}

void WriteAnsi(const ColouredText& coloured, const ResultStyle& style, Pieces& pieces) {
    QByteArray& out = pieces.bytes();
    QByteArray shown;  // the escape in effect in this row: runs that map to it need none
    ForEachRun(
        coloured,
        [&](const Paint& colour, const char* data, qsizetype size) {
            const QByteArray escape = ColourEscape(colour, style.colours, style.background);
            if (escape != shown) out += escape;
            shown = escape;
            out.append(data, size);
        },
        [&] {
            if (style.colours != ColourDepth::None) out += "\x1b[0m";
            out += '\n';
            shown.clear();
            pieces.HandOverWhenFull();
        });
}

}  // namespace

ResultStyle StyleOf(const ConversionOptions& options) {
    return {options.format, options.colours, options.background, options.cellRatio};
}

void WriteTextResult(const ColouredText& coloured, const ResultStyle&, const QString&,
                     const ByteSink& sink) {
    if (!coloured.text.isEmpty()) sink(coloured.text.constData(), coloured.text.size());
}

void WriteHtmlResult(const ColouredText& coloured, const ResultStyle& style, const QString& title,
                     const ByteSink& sink) {
    Pieces pieces(sink);
    WriteHtml(coloured, style, title, pieces);
    pieces.HandOver();
}

void WriteAnsiResult(const ColouredText& coloured, const ResultStyle& style, const QString&,
                     const ByteSink& sink) {
    Pieces pieces(sink);
    WriteAnsi(coloured, style, pieces);
    pieces.HandOver();
}

int Xterm256Index(int red, int green, int blue) {
    return NearestPaletteIndex(TerminalPalette::TwoFiftySix, qRgb(red, green, blue));
}

int Ansi16Code(int red, int green, int blue) {
    const int index = NearestPaletteIndex(TerminalPalette::Sixteen, qRgb(red, green, blue));
    return index < 8 ? 30 + index : 90 + index - 8;
}

int Ansi8Code(int red, int green, int blue) {
    return 30 + NearestPaletteIndex(TerminalPalette::Eight, qRgb(red, green, blue));
}

}  // namespace glyphcaster
