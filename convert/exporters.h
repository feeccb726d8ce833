#pragma once

#include <QByteArray>
#include <QString>

#include "art/palette.h"
#include "art/renderer.h"
#include "common/fileops.h"
#include "convert/conversionoptions.h"

// A rendering written out with its colours, for the command line, the window's results and the
// preview. Each character takes the colour of its own pixel; a run of characters of one colour in
// a row is written as one piece. Results are produced a few rows at a time, so writing one never
// needs more memory than the rendering itself plus a piece.
namespace glyphcaster {

// How a result is written.
struct ResultStyle {
    OutputFormat format = OutputFormat::Text;
    // ansi: how many colours the terminal shows.
    ColourDepth colours = ColourDepth::TrueColour;
    // html and ansi: each cell on its pixel's colour, the character in black or white, whichever
    // reads on it (and the page dark), so a photo reads as a photo on a dark terminal or page.
    bool background = false;
    // html: a cell's height over its width, which the page's rows are spaced by.
    double cellRatio = 2.0;

    bool operator==(const ResultStyle&) const = default;
};
ResultStyle StyleOf(const ConversionOptions& options);

// The result's bytes for a style, handed to sink in pieces of about 64 KB (written by the format's
// writer, as the formats' table names it: these three are defined beside it, in formats.cpp):
// - txt: the text as it is (rows ending in CR LF, as the window writes them), in one piece;
// - html: a standalone page, the rows in a monospace block whose line height is the cell ratio
//   in character widths; each run of one colour one element, colours used by more than one run
//   named once in the page's style sheet; the title as the page's title;
// - ansi: each run of one (shown) colour after its colour escape, the colour reset at each row's
//   end so none reaches the prompt; with no colours, the rows alone. Rows end in "\n".
void WriteResultInPieces(const ColouredText& coloured, const ResultStyle& style,
                         const QString& title, const ByteSink& sink);
// The writers of each format, as the formats' table names them (formats.h).
void WriteTextResult(const ColouredText& coloured, const ResultStyle& style, const QString& title,
                     const ByteSink& sink);
void WriteHtmlResult(const ColouredText& coloured, const ResultStyle& style, const QString& title,
                     const ByteSink& sink);
void WriteAnsiResult(const ColouredText& coloured, const ResultStyle& style, const QString& title,
                     const ByteSink& sink);
// How an html result's page goes on after its style sheet, before its art; and how it ends, after
// its art's block.
inline constexpr char kHtmlBodyStart[] = "</style>\n</head>\n<body>\n";
inline constexpr char kHtmlPageEnd[] = "</body>\n</html>\n";
// The same, as one array.
QByteArray ResultBytes(const ColouredText& coloured, const ResultStyle& style,
                       const QString& title = QString());
// What writing the result takes: a producer that holds on to the rendering (shared, not copied).
BytesInPieces ResultInPieces(const ColouredText& coloured, const ResultStyle& style,
                             const QString& title);

// The nearest colour to the eye (NearestPaletteIndex, art/palette.h) of the xterm 256-colour
// palette (its 6 x 6 x 6 cube, 16-231, and its 24 greys, 232-255).
int Xterm256Index(int red, int green, int blue);
// The nearest of the 16 colours of most terminals (xterm's values), as its foreground code:
// 30-37, or 90-97 for the bright ones.
int Ansi16Code(int red, int green, int blue);
// The nearest of the 8 colours of the oldest terminals, as its foreground code: 30-37.
int Ansi8Code(int red, int green, int blue);

}  // namespace glyphcaster
