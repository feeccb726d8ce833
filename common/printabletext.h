#pragma once

#include <QString>

// Names and reasons made safe to show: a file may be named with escape sequences that would
// clear a terminal's screen, retitle its window or forge a line, and with characters a web page
// may not hold.
namespace glyphcaster {

// A name as GNU ls shows it in its shell-escape style: as it is when it holds no control
// character, else in single quotes with each control character (and each byte that is not UTF-8)
// written as $'\ooo', so that it can be pasted back into a shell. One line, always.
QString QuotedName(const QString& name);

// A name in single quotes, as a message quotes it, unless it holds control characters, which
// only QuotedName's quoting shows safely.
QString QuotedInMessage(const QString& name);

// A message with each control character (and each byte that is not UTF-8) written as \ooo.
QString PrintableText(const QString& text);

}  // namespace glyphcaster
