#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "common/fileops.h"
#include "convert/conversionoptions.h"

// Every fact of each result format in one row: a format added is one row here and its writer
// (exporters.cpp), beside its value in OutputFormat.
namespace glyphcaster {

struct ColouredText;
struct ResultStyle;

// Writes a rendering in a format, handing the bytes to sink in pieces.
using FormatWriter = void (*)(const ColouredText& coloured, const ResultStyle& style,
                              const QString& title, const ByteSink& sink);

// Whether a format's results show colours: never, always, or as their colour depth says
// (--colors none leaves none).
enum class ShowsColours { Never, Always, ByDepth };

struct FormatFacts {
    OutputFormat format;
    // Stored under "Result Format", given to --format, offered by the completion.
    const char* word;
    const char* extension;    // of its results, with the dot
    const char* menuCaption;  // in the window's Options ▸ Result Format
    const char* help;         // what --help says of it, after its word
    // The widest results of the format at the default width: 0 keeps one character per pixel
    // (the design's text); pages and terminals need fewer columns to be shown at all.
    int defaultColumns;
    ShowsColours colours;
    // Its colours are a terminal's own settings, which stay set until reset: art cut short on a
    // terminal is followed by the reset.
    bool setsTheTerminal;
    // The preview's Save As for it (nothing: the preview offers none): the caption and the filter
    // of the file dialog, the first pattern's extension suggested.
    const char* saveCaption;
    const char* saveFilter;
    FormatWriter write;
};

const FormatFacts& FactsOf(OutputFormat format);
// Whether results of the format at this colour depth show their pixels' colours.
bool ShowsColoursIn(OutputFormat format, ColourDepth depth);
// Whether results of the format at this colour depth leave a terminal's colours set.
bool SetsTheTerminalIn(OutputFormat format, ColourDepth depth);
// Every format, in the order menus and help list them.
QList<OutputFormat> AllFormats();
// The format a word names; nothing for any other text.
std::optional<OutputFormat> FormatNamed(QStringView word);

}  // namespace glyphcaster
