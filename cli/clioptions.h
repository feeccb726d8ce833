#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "convert/conversionoptions.h"

namespace glyphcaster::cli {

// What the command line asks for.
struct CliOptions {
    QStringList paths;  // files and folders; "-" reads more paths from standard input
    // A picture piped in: where it was copied, which stands in paths for "-" and is named "-"
    // in messages.
    QString standardInputPicture;
    bool nulSeparated = false;  // -0: those paths are separated by NUL, not by line breaks
    QString extension = QStringLiteral("*");  // what a folder scan looks for
    // --ext given: a folder scan takes whatever matches it; without it only the names of the
    // picture types the loader reads, the rest counted as skipped.
    bool extensionGiven = false;
    ConversionOptions conversion;
    bool toStandardOutput = false;  // -o -
    bool outputGiven = false;       // -o DIR or -o -
    int jobs = 1;
    bool quiet = false;
    bool listSkipped = false;  // --list-skipped: name each entry left out, with the reason
    bool update = false;       // -u: skip pictures whose result is newer
    bool widthGiven = false;   // -w, 0 included
    bool sizeGiven = false;    // -s
    std::optional<ColourDepth> colours;  // --colors; none: auto, settled by the terminal
    // --cell-ratio given, or taken from the window's stored choices: not the terminal's own.
    bool cellRatioGiven = false;
    // Not asked on the line: how many written results may wait, each with its file open, to be
    // put in place together (what the open files allow).
    int resultsPerGroup = 64;
};

enum class Request { Convert, Help, Version };

struct CommandLine {
    Request request = Request::Convert;
    CliOptions options;
    QString usageError;  // not empty: wrong usage, said in one line
};

// Reads the arguments (the program's name first). --from-settings reads the window's stored
// choices from the settings, never writing them; options given on the command line win. Nothing
// else reads the settings file. With over, the options given are read over those choices instead
// of the defaults or the stored ones.
CommandLine ParseCommandLine(const QStringList& arguments, const CliOptions* over = nullptr);

// The whole of --help (helptext.cpp).
QString HelpText();
// The ramp without --ramp: the window's, the ramp box's text before anything is stored.
QString DefaultRamp();

}  // namespace glyphcaster::cli
