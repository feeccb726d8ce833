// The result formats' facts, one row each.
#include "convert/formats.h"

#include <array>

#include "common/factstable.h"
#include "convert/exporters.h"

namespace glyphcaster {

namespace {
// One row per format, in the order AllFormats and FormatNamed walk them; FactsOf finds a row by
// its format field. Null Save As fields mean the preview offers no Save As for that format.
const std::array<FormatFacts, 3> kFormats = {{
    {.format = OutputFormat::Text,
     .word = "txt",
     .extension = ".txt",
     .menuCaption = "&Text (.txt)",
     .help = "the window's result",
     .defaultColumns = 0,
     .colours = ShowsColours::Never,
     .setsTheTerminal = false,
     .saveCaption = "Save as Text",
     .saveFilter = "Text (*.txt)|*.txt|",
     .write = WriteTextResult},
    {.format = OutputFormat::Html,
     .word = "html",
     .extension = ".html",
     .menuCaption = "&HTML Page (.html)",
     .help = "a page with each character in its pixel's colour",
     .defaultColumns = 160,
     .colours = ShowsColours::Always,
     .setsTheTerminal = false,
     .saveCaption = "Save as HTML",
     .saveFilter = "Web page (*.html)|*.html;*.htm|",
     .write = WriteHtmlResult},
    {.format = OutputFormat::Ansi,
     .word = "ansi",
     .extension = ".ans",
     .menuCaption = "&ANSI Colour Text (.ans)",
     .help = "24-bit colour for a terminal",
     .defaultColumns = 160,
     .colours = ShowsColours::ByDepth,
     .setsTheTerminal = true,
     .saveCaption = nullptr,
     .saveFilter = nullptr,
     .write = WriteAnsiResult},
}};
}  // namespace

// A ByDepth format falls through to the depth check: ansi with ColourDepth::None gives false,
// while html gives true at any depth.
bool ShowsColoursIn(OutputFormat format, ColourDepth depth) {
    switch (FactsOf(format).colours) {
        case ShowsColours::Never:
            return false;
        case ShowsColours::Always:
            return true;
        case ShowsColours::ByDepth:
            break;
    }
    return depth != ColourDepth::None;
}

// Of the rows shown, only ansi sets setsTheTerminal, and ansi with no colours writes no escapes,
// so it leaves nothing set.
bool SetsTheTerminalIn(OutputFormat format, ColourDepth depth) {
    return FactsOf(format).setsTheTerminal && ShowsColoursIn(format, depth);
}

const FormatFacts& FactsOf(OutputFormat format) {
    return RowOf(kFormats, &FormatFacts::format, format);
}

QList<OutputFormat> AllFormats() {
    QList<OutputFormat> formats;
    for (const FormatFacts& facts : kFormats) formats << facts.format;
    return formats;
}

// The comparison is exact and case-sensitive: "html" finds OutputFormat::Html, but "HTML" or
// ".html" gives nothing.
std::optional<OutputFormat> FormatNamed(QStringView word) {
    for (const FormatFacts& facts : kFormats)
        if (word == QLatin1String(facts.word)) return facts.format;
    return std::nullopt;
}

// The result written in its format: the writer its row names.
void WriteResultInPieces(const ColouredText& coloured, const ResultStyle& style,
                         const QString& title, const ByteSink& sink) {
    // Dispatches through the row's function pointer, so a format's writer is chosen only by its
    // table row.
    FactsOf(style.format).write(coloured, style, title, sink);
}

QByteArray ResultBytes(const ColouredText& coloured, const ResultStyle& style,
                       const QString& title) {
    // Text returns the rendering's own bytes, the same bytes WriteTextResult hands over in one
    // piece, without collecting them through a sink.
    if (style.format == OutputFormat::Text) return coloured.text;
    QByteArray bytes;
    WriteResultInPieces(coloured, style, title,
                        [&bytes](const char* data, qsizetype size) { bytes.append(data, size); });
    return bytes;
}

BytesInPieces ResultInPieces(const ColouredText& coloured, const ResultStyle& style,
                             const QString& title) {
    // The lambda captures the rendering, style and title by value, so the producer can run after
    // the caller's objects are gone. Each call writes the whole result again.
    return [coloured, style, title](const ByteSink& sink) {
        WriteResultInPieces(coloured, style, title, sink);
    };
}

}  // namespace glyphcaster
