#include "convert/exporters.h"

#include <QList>

namespace glyphcaster {

namespace {

// The characters of each row, as UTF-8 pieces, one per column.
QList<QList<QByteArray>> RowsOf(const ColouredText& coloured) {
    QList<QList<QByteArray>> rows;
    const QList<QByteArray> lines = coloured.text.split('\n');
    for (int row = 0; row < coloured.rows() && row < lines.size(); ++row) {
        const QString line = QString::fromUtf8(lines.at(row)).remove(u'\r');
        QList<QByteArray> characters;
        const QList<uint> codes = line.toUcs4();
        for (const uint code : codes)
            characters << QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
        rows << characters;
    }
    return rows;
}

struct Colour {
    int red, green, blue;
    bool operator==(const Colour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

Colour ColourOf(PixelValue pixel) {
    return {pixel & 255, (pixel >> 8) & 255, (pixel >> 16) & 255};
}

QByteArray HtmlEscaped(const QByteArray& text) {
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

QByteArray CssColour(const Colour& colour) {
    return QStringLiteral("#%1%2%3")
        .arg(colour.red, 2, 16, QLatin1Char('0'))
        .arg(colour.green, 2, 16, QLatin1Char('0'))
        .arg(colour.blue, 2, 16, QLatin1Char('0'))
        .toLatin1();
}

// Calls write(colour, characters) for each run of one colour in the row.
template <typename Write>
void ForEachRun(const ColouredText& coloured, int row, const QList<QByteArray>& characters,
                Write write) {
    QByteArray run;
    Colour runColour{};
    for (int column = 0; column < characters.size(); ++column) {
        const Colour colour = ColourOf(coloured.ColourAt(row, column));
        if (!run.isEmpty() && !(colour == runColour)) {
            write(runColour, run);
            run.clear();
        }
        runColour = colour;
        run += characters.at(column);
    }
    if (!run.isEmpty()) write(runColour, run);
}

}  // namespace

QByteArray HtmlPage(const ColouredText& coloured, const QString& title) {
    QByteArray page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        title.toHtmlEscaped().toUtf8() +
        "</title>\n<style>body{background:#ffffff;margin:0}"
        "pre{font-family:monospace;line-height:1;margin:0}</style>\n</head>\n<body><pre>\n";
    const QList<QList<QByteArray>> rows = RowsOf(coloured);
    for (int row = 0; row < rows.size(); ++row) {
        ForEachRun(coloured, row, rows.at(row),
                   [&page](const Colour& colour, const QByteArray& run) {
                       page += "<span style=\"color:" + CssColour(colour) + "\">" +
                               HtmlEscaped(run) + "</span>";
                   });
        page += '\n';
    }
    page += "</pre></body>\n</html>\n";
    return page;
}

QByteArray AnsiText(const ColouredText& coloured) {
    QByteArray text;
    const QList<QList<QByteArray>> rows = RowsOf(coloured);
    for (int row = 0; row < rows.size(); ++row) {
        ForEachRun(coloured, row, rows.at(row),
                   [&text](const Colour& colour, const QByteArray& run) {
                       text += "\x1b[38;2;" + QByteArray::number(colour.red) + ';' +
                               QByteArray::number(colour.green) + ';' +
                               QByteArray::number(colour.blue) + 'm' + run;
                   });
        text += "\x1b[0m\n";
    }
    return text;
}

QByteArray ResultBytes(const ColouredText& coloured, OutputFormat format, const QString& title) {
    switch (format) {
        case OutputFormat::Html:
            return HtmlPage(coloured, title);
        case OutputFormat::Ansi:
            return AnsiText(coloured);
        case OutputFormat::Text:
            break;
    }
    return coloured.text;
}

}  // namespace glyphcaster
