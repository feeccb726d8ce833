#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>

#include "art/symbols.h"
#include "art/tones.h"
#include "convert/sizechoice.h"

namespace glyphcaster {

enum class OutputChoice { Folder, BesideSource, Neither };
// The result formats; each one's facts are its row in formats.cpp.
enum class OutputFormat { Text, Html, Ansi };

// How many colours ANSI results use: none (plain text), the 16 of every terminal, the xterm
// 256-colour palette, or 24-bit colour (the default).
enum class ColourDepth { None, Sixteen, TwoFiftySix, TrueColour };

// Every choice that changes a result's bytes or its place, as one value. The window makes one
// from its controls and its Options menu (RunOptionsOf, runchoices.h) the moment the run asks, so
// a choice changed mid-run applies from the next time it is read; the command line fills one from
// its arguments. Two values are the same choices only when every field is the same: whatever was
// made with one value is made again for another (a field added here joins Tie(), and the
// conversion job's test that walks every field).
struct ConversionOptions {
    Reduction reduction = Reduction::None;
    // Light to dark. Read before every row band of the picture being rendered.
    QString ramp;
    OutputChoice output = OutputChoice::Folder;
    QString outputFolder;

    // Beyond the design's choices: the Options menu's and the command line's.
    OutputFormat format = OutputFormat::Text;
    int width = 0;  // columns of the result (see CellsOf); 0 keeps one character per pixel
    bool widthAtMost = false;  // width is a limit: a narrower picture keeps its pixels
    double cellRatio = 2.0;    // a character cell's height over its width, for width
    // A source named without a dot ("README") gives "README.txt" rather than the window's
    // ".txt", which would be a hidden file shared by every such source.
    bool keepUndottedNames = false;
    // Not empty: results go into the output folder at their picture's place below this folder.
    QString treeBase;
    // The window's "Keep Folders": each picture's tree base is the folder its entry was added
    // from (the job fills treeBase in per picture).
    bool keepFolders = false;
    ColourDepth colours = ColourDepth::TrueColour;
    // html and ansi: each cell on its pixel's colour (see ResultStyle).
    bool background = false;
    // What cells are drawn with (symbols.h); the ramp's rule by default.
    Symbols symbols = Symbols::Ramp;
    ShapeSet shapeSet = ShapeSet::Ascii;
    Dither dither = Dither::Auto;
    // The art is meant for light characters on a dark ground (the command line's --invert,
    // which also reverses the ramp).
    bool lightInk = false;
    // The picture's tones as the user adjusted them (tones.h); at the defaults none is changed.
    Adjustments adjustments;

    auto Tie() const {
        return std::tie(reduction, ramp, output, outputFolder, format, width, widthAtMost,
                        cellRatio, keepUndottedNames, treeBase, keepFolders, colours, background,
                        symbols, shapeSet, dither, lightInk, adjustments);
    }
    bool operator==(const ConversionOptions& other) const { return Tie() == other.Tie(); }
    bool operator!=(const ConversionOptions& other) const { return !(*this == other); }
};

// The four ramps the window offers in its ramp box and the command line by --preset, lightest
// character first.
inline const QStringList& PresetRamps() {
    static const QStringList ramps = {QStringLiteral(" .:+H#W@"), QStringLiteral("   ...:+H#W@"),
                                      QStringLiteral(" #"), QStringLiteral("   #")};
    return ramps;
}

}  // namespace glyphcaster
