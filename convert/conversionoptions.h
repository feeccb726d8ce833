#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>

#include "art/symbols.h"
#include "art/tones.h"
#include "common/fieldcount.h"
#include "convert/sizechoice.h"

namespace glyphcaster {

enum class OutputChoice { Folder, BesideSource, Neither };
// The result formats; each one's facts are its row in formats.cpp.
enum class OutputFormat { Text, Html, Ansi };

// How many colours ANSI results use: none (plain text), the 16 of most terminals, the xterm
// 256-colour palette, 24-bit colour (the default), or the 8 of the oldest terminals (codes 30-37
// and 40-47 alone).
enum class ColourDepth { None, Sixteen, TwoFiftySix, TrueColour, Eight };

// Every choice that changes a result's bytes or its place, as one value. The window makes one
// from its controls and its Options menu (RunOptionsOf, runchoices.h) the moment the run asks, so
// a choice changed mid-run applies from the next time it is read; the command line fills one from
// its arguments. Two values are the same choices only when every field is the same; a field added
// here has its row in kChoiceRows below, or the build fails.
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

    bool operator==(const ConversionOptions&) const = default;
};

// How a run takes a choice that changes while it goes on: what was made for a picture with
// another value (prepared or written ahead of its turn) is made again; or, for the ramp, it is
// followed as the picture is drawn, and the picture drawn again in its turn when it changed.
enum class MidRun { MadeAgain, FollowedWhileDrawn };

// Each choice's row: how a run takes its change, and whether it changes what a picture's art
// looks like (its characters and their number), which the preview draws anew for; the rest says
// where results go and in what format and colours.
template <typename Field>
struct ChoiceRow {
    Field field;
    MidRun midRun;
    bool drawn;
};
template <typename Field>
ChoiceRow(Field, MidRun, bool) -> ChoiceRow<Field>;

inline constexpr std::tuple kChoiceRows{
    ChoiceRow{&ConversionOptions::reduction, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::ramp, MidRun::FollowedWhileDrawn, true},
    ChoiceRow{&ConversionOptions::output, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::outputFolder, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::format, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::width, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::widthAtMost, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::cellRatio, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::keepUndottedNames, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::treeBase, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::keepFolders, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::colours, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::background, MidRun::MadeAgain, false},
    ChoiceRow{&ConversionOptions::symbols, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::shapeSet, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::dither, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::lightInk, MidRun::MadeAgain, true},
    ChoiceRow{&ConversionOptions::adjustments, MidRun::MadeAgain, true},
};
static_assert(std::tuple_size_v<decltype(kChoiceRows)> == FieldCountOf<ConversionOptions>(),
              "a field of ConversionOptions has no row in kChoiceRows");
static_assert(EachFieldOnce(kChoiceRows), "a field of ConversionOptions has two rows");

// The choices then, with those a run follows while it draws (MidRun::FollowedWhileDrawn) as
// they are now.
inline ConversionOptions FollowedFrom(ConversionOptions then, const ConversionOptions& now) {
    std::apply(
        [&](const auto&... row) {
            ((row.midRun == MidRun::FollowedWhileDrawn ? void(then.*row.field = now.*row.field)
                                                       : void()),
             ...);
        },
        kChoiceRows);
    return then;
}

// The choices that change what a picture's art looks like, the rest (where results go, their
// format and colours) at their defaults: the preview draws nothing anew when only those change.
inline ConversionOptions DrawingChoicesOf(const ConversionOptions& run) {
    ConversionOptions drawn;
    std::apply(
        [&](const auto&... row) {
            ((row.drawn ? void(drawn.*row.field = run.*row.field) : void()), ...);
        },
        kChoiceRows);
    return drawn;
}

// The four ramps the window offers in its ramp box and the command line by --preset, lightest
// character first.
inline const QStringList& PresetRamps() {
    static const QStringList ramps = {QStringLiteral(" .:+H#W@"), QStringLiteral("   ...:+H#W@"),
                                      QStringLiteral(" #"), QStringLiteral("   #")};
    return ramps;
}

}  // namespace glyphcaster
