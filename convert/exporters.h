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

// Colour escape sequences for a terminal, at the given depth: each run of one (shown) colour
// after its colour, the colour reset at each row's end so none reaches the prompt. With no
// colours, the rows alone. Rows end in "\n".
QByteArray AnsiText(const ColouredText& coloured, ColourDepth depth = ColourDepth::TrueColour);

// The nearest colour of the xterm 256-colour palette (its 6 x 6 x 6 cube, 16-231, and its 24
// greys, 232-255), by the distance of the red, green and blue values.
int Xterm256Index(int red, int green, int blue);
// The nearest of the 16 colours every terminal has (xterm's values), as its foreground code:
// 30-37, or 90-97 for the bright ones.
int Ansi16Code(int red, int green, int blue);

// The result's bytes for a format: the plain text as it is (rows ending in CR LF, as the window
// writes them), or one of the coloured forms above.
QByteArray ResultBytes(const ColouredText& coloured, OutputFormat format, const QString& title,
                       ColourDepth depth = ColourDepth::TrueColour);

}  // namespace glyphcaster
