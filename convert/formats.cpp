// The result formats' facts, one row each.
#include "convert/formats.h"

#include <array>

#include "convert/exporters.h"

namespace glyphcaster {

namespace {
const std::array<FormatFacts, 3> kFormats = {{
    {OutputFormat::Text, "txt", ".txt", "&Text (.txt)", 0, WriteTextResult},
    {OutputFormat::Html, "html", ".html", "&HTML Page (.html)", 160, WriteHtmlResult},
    {OutputFormat::Ansi, "ansi", ".ans", "&ANSI Colour Text (.ans)", 160, WriteAnsiResult},
}};
}  // namespace

const FormatFacts& FactsOf(OutputFormat format) {
    for (const FormatFacts& facts : kFormats)
        if (facts.format == format) return facts;
    return kFormats.front();
}

QList<OutputFormat> AllFormats() {
    QList<OutputFormat> formats;
    for (const FormatFacts& facts : kFormats) formats << facts.format;
    return formats;
}

std::optional<OutputFormat> FormatNamed(QStringView word) {
    for (const FormatFacts& facts : kFormats)
        if (word == QLatin1String(facts.word)) return facts.format;
    return std::nullopt;
}

}  // namespace glyphcaster
