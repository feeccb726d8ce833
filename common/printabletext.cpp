// Names and reasons made safe to show on a terminal or a page.
#include "common/printabletext.h"

namespace glyphcaster {

namespace {

constexpr char16_t kFirstEscapedByte = 0xDC80;
constexpr char16_t kLastEscapedByte = 0xDCFF;

bool IsControl(char16_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// A byte of a name that is not UTF-8 (see PathFromNative): a lone low surrogate of that range.
bool IsEscapedByte(const QString& text, qsizetype i) {
    const char16_t code = text.at(i).unicode();
    return code >= kFirstEscapedByte && code <= kLastEscapedByte &&
           !(i > 0 && text.at(i - 1).isHighSurrogate());
}

// The byte value a character needing an escape stands for.
int ByteOf(const QString& text, qsizetype i) {
    const char16_t code = text.at(i).unicode();
    return IsEscapedByte(text, i) ? code - 0xDC00 : code;
}

bool NeedsEscape(const QString& text, qsizetype i) {
    const char16_t code = text.at(i).unicode();
    // C1 controls are two bytes in UTF-8; escaping their code as one byte would change the name.
    return (code < 0x20 || code == 0x7F) || IsEscapedByte(text, i);
}

QString Octal(int byte) {
    return QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
}

// C1 controls are shown as the octal escapes of their UTF-8 bytes.
QString EscapesOf(const QString& text, qsizetype i) {
    if (NeedsEscape(text, i)) return Octal(ByteOf(text, i));
    QString escapes;
    for (const char byte : QString(text.at(i)).toUtf8())
        escapes += Octal(static_cast<unsigned char>(byte));
    return escapes;
}

bool WantsEscape(const QString& text, qsizetype i) {
    return NeedsEscape(text, i) || IsControl(text.at(i).unicode());
}

}  // namespace

QString QuotedName(const QString& name) {
    bool plain = true;
    for (qsizetype i = 0; i < name.size() && plain; ++i) plain = !WantsEscape(name, i);
    if (plain) return name;
    // Runs of ordinary characters in single quotes, runs of escapes in $'...', side by side.
    QString quoted;
    qsizetype i = 0;
    while (i < name.size()) {
        const bool escapes = WantsEscape(name, i);
        quoted += escapes ? QStringLiteral("$'") : QStringLiteral("'");
        for (; i < name.size() && WantsEscape(name, i) == escapes; ++i) {
            if (escapes) {
                quoted += EscapesOf(name, i);
            } else {
                quoted += name.at(i) == u'\'' ? QStringLiteral("'\\''") : QString(name.at(i));
            }
        }
        quoted += u'\'';
    }
    return quoted;
}

QString QuotedInMessage(const QString& name) {
    const QString quoted = QuotedName(name);
    return quoted == name ? u'\'' + name + u'\'' : quoted;
}

QString PrintableText(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        printable += WantsEscape(text, i) ? EscapesOf(text, i) : QString(text.at(i));
    return printable;
}

}  // namespace glyphcaster
