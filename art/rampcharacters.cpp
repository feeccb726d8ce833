// A ramp's characters as code points or as a reader sees them, and their terminal columns.
#include "art/rampcharacters.h"

#include <QChar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <iterator>

namespace glyphcaster {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The code points East Asian Width gives as wide (W) or fullwidth (F), in blocks: terminals give
// them two columns. Emoji blocks are taken whole, as terminals draw most of their characters.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x18D08}, {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F265},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7F0}, {0x1F90C, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool IsWide(char32_t codePoint) {
    const Range* after =
        std::upper_bound(std::begin(kWide), std::end(kWide), codePoint,
                         [](char32_t point, const Range& range) { return point < range.first; });
    return after != std::begin(kWide) && codePoint <= std::prev(after)->last;
}

bool IsDrawnOverThePrevious(char32_t codePoint) {
    // Hangul vowels and final consonants join the syllable their initial begins.
    if ((codePoint >= 0x1160 && codePoint <= 0x11FF) ||
        (codePoint >= 0xD7B0 && codePoint <= 0xD7FF))
        return true;
    switch (QChar::category(codePoint)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return true;
        case QChar::Other_Format:
            return codePoint != 0x00AD;  // a soft hyphen is shown, as a hyphen
        default:
            return false;
    }
}

int ColumnsOf(const QString& character) {
    int columns = 0;
    for (const char32_t codePoint : character.toUcs4()) columns += TerminalColumnsOf(codePoint);
    return columns;
}

// The ramp's characters as a reader sees them. One that begins with a mark (a mark alone) is
// drawn on a no-break space, as marks are shown alone: it would join the character before it.
QStringList CharactersAsSeen(const QString& ramp) {
    QStringList characters;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, ramp);
    qsizetype start = 0;
    for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary()) {
        QString character = ramp.mid(start, end - start);
        if (TerminalColumnsOf(character.toUcs4().value(0)) == 0) character.prepend(QChar(0x00A0));
        characters << character;
        start = end;
    }
    return characters;
}

// Decodes the UTF-8 sequence at bytes[i] (the art is valid UTF-8, written by the renderer).
char32_t CodePointAt(const unsigned char* bytes, qsizetype size, qsizetype i, int& length) {
    const unsigned char lead = bytes[i];
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > size) {
        length = 1;
        return lead;
    }
    char32_t point = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    for (int k = 1; k < length; ++k) point = (point << 6) | (bytes[i + k] & 0x3F);
    return point;
}

}  // namespace

int TerminalColumnsOf(char32_t codePoint) {
    if (codePoint < 0x300) return 1;  // Latin, fast
    if (IsDrawnOverThePrevious(codePoint)) return 0;
    return IsWide(codePoint) ? 2 : 1;
}

QList<QByteArray> RampCells(const QString& ramp, RampLayout layout) {
    QList<QByteArray> cells;
    if (layout == RampLayout::CodePoints) {
        for (const char32_t codePoint : ramp.toUcs4())
            cells << QString::fromUcs4(&codePoint, 1).toUtf8();
        return cells;
    }
    const QStringList characters = CharactersAsSeen(ramp);
    int widest = 1;
    for (const QString& character : characters) widest = std::max(widest, ColumnsOf(character));
    for (const QString& character : characters)
        cells << character.toUtf8() + QByteArray(widest - ColumnsOf(character), ' ');
    return cells;
}

int ColumnsPerCell(const QString& ramp, RampLayout layout) {
    if (layout == RampLayout::CodePoints) return 1;
    int widest = 1;
    for (const QString& character : CharactersAsSeen(ramp))
        widest = std::max(widest, ColumnsOf(character));
    return widest;
}

QList<qsizetype> CellStartsAsSeen(const char* row, qsizetype size, int cells) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(row);
    QList<qsizetype> starts;
    if (cells <= 0) return starts;
    int length = 1;
    qsizetype columns = 0;
    for (qsizetype i = 0; i < size; i += length)
        columns += TerminalColumnsOf(CodePointAt(bytes, size, i, length));
    const qsizetype perCell = std::max<qsizetype>(1, columns / cells);
    starts.reserve(cells);
    qsizetype column = 0;
    for (qsizetype i = 0; i < size; i += length) {
        const int width = TerminalColumnsOf(CodePointAt(bytes, size, i, length));
        if (width > 0 && column % perCell == 0) starts << i;
        column += width;
    }
    return starts;
}

}  // namespace glyphcaster
