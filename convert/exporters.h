#pragma once

#include <QByteArray>
#include <QString>

#include "convert/conversionoptions.h"
#include "convert/renderer.h"

// A rendering written out with its colours, for the command line and the window's preview. Each
// character takes the colour of its own pixel; a run of characters of one colour in a row is
// written as one piece.
namespace glyphcaster {

// A standalone HTML page: the rows in a monospace block on white, each run of one colour one
// element, the title as the page's title. Rows end in "\n".
QByteArray HtmlPage(const ColouredText& coloured, const QString& title);

// 24-bit colour escape sequences for a terminal: each run of one colour after its colour, the
// colour reset at each row's end. Rows end in "\n".
QByteArray AnsiText(const ColouredText& coloured);

// The result's bytes for a format: the plain text as it is (rows ending in CR LF, as the window
// writes them), or one of the coloured forms above.
QByteArray ResultBytes(const ColouredText& coloured, OutputFormat format, const QString& title);

}  // namespace glyphcaster
