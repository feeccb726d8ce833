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

struct FormatFacts {
    OutputFormat format;
    // Stored under "Result Format", given to --format, offered by the completion.
    const char* word;
    const char* extension;    // of its results, with the dot
    const char* menuCaption;  // in the window's Options ▸ Result Format
    // The widest results of the format at the default width: 0 keeps one character per pixel
    // (the design's text); pages and terminals need fewer columns to be shown at all.
    int defaultColumns;
    FormatWriter write;
};

const FormatFacts& FactsOf(OutputFormat format);
// Every format, in the order menus and help list them.
QList<OutputFormat> AllFormats();
// The format a word names; nothing for any other text.
std::optional<OutputFormat> FormatNamed(QStringView word);

}  // namespace glyphcaster
