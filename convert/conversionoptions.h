#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "convert/sizechoice.h"

namespace glyphcaster {

enum class OutputChoice { Folder, BesideSource, Neither };
enum class OutputFormat { Text, Html, Ansi };

// The formats' names, as the command line's --format and the window's stored choice spell them.
inline std::optional<OutputFormat> OutputFormatNamed(const QString& name) {
    if (name == QLatin1String("txt")) return OutputFormat::Text;
    if (name == QLatin1String("html")) return OutputFormat::Html;
    if (name == QLatin1String("ansi")) return OutputFormat::Ansi;
    return std::nullopt;
}
inline QString NameOf(OutputFormat format) {
    switch (format) {
        case OutputFormat::Html:
            return QStringLiteral("html");
        case OutputFormat::Ansi:
            return QStringLiteral("ansi");
        case OutputFormat::Text:
            break;
    }
    return QStringLiteral("txt");
}

// How many colours ANSI results use: none (plain text), the 16 of every terminal, the xterm
// 256-colour palette, or 24-bit colour (the default).
enum class ColourDepth { None, Sixteen, TwoFiftySix, TrueColour };

// The choices a conversion reads, as a value. The window reads its controls into one the moment
// the run asks, so a choice changed mid-run applies from the next time it is read; the command
// line fills one from its arguments.
struct ConversionOptions {
    Reduction reduction = Reduction::None;
    // Light to dark. Read before every row band of the picture being rendered.
    QString ramp;
    OutputChoice output = OutputChoice::Folder;
    QString outputFolder;

    // Beyond the window's choices: the command line's.
    OutputFormat format = OutputFormat::Text;
    int width = 0;             // columns of the result; 0 keeps one character per pixel
    bool widthAtMost = false;  // width is a limit: a narrower picture keeps its pixels
    double cellRatio = 2.0;    // a character cell's height over its width, for width
    // A source named without a dot ("README") gives "README.txt" rather than the window's
    // ".txt", which would be a hidden file shared by every such source.
    bool keepUndottedNames = false;
    // Not empty: results go into the output folder at their picture's place below this folder.
    QString treeBase;
    ColourDepth colours = ColourDepth::TrueColour;
    // html and ansi: each cell on its pixel's colour (see ResultStyle).
    bool background = false;
};

// The four ramps the window offers in its ramp box and the command line by --preset, lightest
// character first.
inline const QStringList& PresetRamps() {
    static const QStringList ramps = {QStringLiteral(" .:+H#W@"), QStringLiteral("   ...:+H#W@"),
                                      QStringLiteral(" #"), QStringLiteral("   #")};
    return ramps;
}

}  // namespace glyphcaster
