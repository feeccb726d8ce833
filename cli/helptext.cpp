// The command line's --help, written from the tables where a choice is one.
#include <QStringList>

#include "art/symbols.h"
#include "cli/clioptions.h"
#include "common/choicewords.h"
#include "common/settingsstore.h"
#include "convert/formats.h"
#include "convert/sizechoice.h"

namespace glyphcaster::cli {

namespace {
// --help, section by section; the choices that are tables are written from their rows.
constexpr int kHelpIndent = 24;  // where an option's description starts
// The last column a wrapped description line may reach. With kHelpIndent at 24, that leaves 56
// columns for words on every line after the first.
constexpr int kHelpColumns = 80;

// An option's lines: its names, then its description from kHelpIndent, wrapped to kHelpColumns.
QString OptionHelp(const QString& names, const QString& description) {
    // The names are padded to 23 characters and followed by one space, so the description starts
    // at column 24. For example, "  -s, --size SIZE" is 17 characters, gets 6 spaces of padding,
    // then the one space. leftJustified does not cut longer names, so names of 23 characters or
    // more push the description's first line past the indent.
    QString lines = names.leftJustified(kHelpIndent - 1) + u' ';
    // The length of the line being built, in QChars rather than terminal columns. It starts at the
    // end of the names part, which is at least kHelpIndent.
    qsizetype column = lines.size();
    // True until a word is placed on the current line. The first word of a line is always placed,
    // even when it is too long. A word wider than 56 columns therefore overflows its line and
    // never leads to an endless run of empty lines.
    bool lineEmpty = true;
    // Only spaces separate words, and SkipEmptyParts makes runs of spaces count as one. The
    // descriptions passed in hold no line breaks, and one inside a word would throw the column
    // count off.
    for (const QString& word : description.split(u' ', Qt::SkipEmptyParts)) {
        // Wraps when the word, with the space before it, would pass column 80. At column 75, a
        // 5-character word gives 75 + 1 + 5 = 81, so it moves to a new line. A 4-character word
        // gives 80 and still fits. The first word never wraps, because lineEmpty starts true.
        if (!lineEmpty && column + 1 + word.size() > kHelpColumns) {
            // A continuation line starts with kHelpIndent spaces, so every description line after
            // the first lines up under the first.
            lines += u'\n' + QString(kHelpIndent, u' ');
            column = kHelpIndent;
            lineEmpty = true;
        }
        // Every word except the first on its line is joined by one space, and that space is
        // counted in column.
        if (!lineEmpty) {
            lines += u' ';
            ++column;
        }
        lines += word;
        column += word.size();
        lineEmpty = false;
    }
    // The closing line break lets option blocks be added one after another with nothing between
    // them.
    return lines + u'\n';
}

// "a (the default: its help), b (its help) or c": a table's values with what its rows say.
template <typename Value>
QString ValuesInProse(const QList<Value>& all, Value byDefault) {
    // Each value's word and help come from its FactsOf row, in the order of the list given. The
    // default is marked in one of two ways: "word (the default: help)" when it has help, or "word
    // (the default)" when it has none. A value with no help that is not the default appears as its
    // bare word. InProse then joins the phrases.
    QStringList values;
    for (const Value value : all) {
        const QString word = QLatin1String(FactsOf(value).word);
        QString help = QLatin1String(FactsOf(value).help);
        if (value == byDefault)
            help = help.isEmpty() ? QStringLiteral("the default")
                                  : QStringLiteral("the default: ") + help;
        values << (help.isEmpty() ? word : word + QStringLiteral(" (") + help + u')');
    }
    return InProse(values);
}

// "html and ansi": the formats whose results show colours.
QString ColourFormatsInProse() {
    // Only formats whose facts say they show colours at some point are kept, in AllFormats order.
    // The list is joined with "and", since the sentence means all of them.
    QStringList words;
    for (const OutputFormat format : AllFormats())
        if (FactsOf(format).colours != ShowsColours::Never)
            words << QLatin1String(FactsOf(format).word);
    return InProse(words, QStringLiteral("and"));
}

// The default size is the row whose reduction equals a default-built ConversionOptions. The help
// therefore follows wherever that default is set. Sizes carry no help text of their own, only the
// mark on the default.
QString SizeHelp() {
    QStringList sizes;
    for (const ReductionFacts& size : kReductions)
        sizes << (size.reduction == ConversionOptions().reduction
                      ? QLatin1String(size.word) + QStringLiteral(" (the default)")
                      : QLatin1String(size.word));
    return OptionHelp(QStringLiteral("  -s, --size SIZE"), InProse(sizes));
}

// The extensions follow AllFormats order, the same order as the format words before them. This way
// the nth extension belongs to the nth format named.
QString FormatHelp() {
    QStringList extensions;
    for (const OutputFormat format : AllFormats())
        extensions << QLatin1String(FactsOf(format).extension);
    return OptionHelp(QStringLiteral("  -f, --format FORMAT"),
                      ValuesInProse(AllFormats(), ConversionOptions().format) +
                          QStringLiteral("; results end in ") +
                          extensions.join(QStringLiteral(", ")));
}

// The three arguments fill %1, %2 and %3 in one call: the symbol values with their default, the
// colour formats, and the one-character-per-pixel clause. The wording around each placeholder has
// to read with the phrase put there.
QString SymbolsHelp() {
    return OptionHelp(
        QStringLiteral("      --symbols WHICH"),
        QStringLiteral(
            "what each character is chosen by: %1. In one colour the picture's tones are "
            "fitted to the characters' ink; in %2 each character takes two colours, its "
            "ink's and its paper's. At one character per pixel (-w 0, a txt file's "
            "default) %3")
            .arg(ValuesInProse(AllSymbols(), ConversionOptions().symbols), ColourFormatsInProse(),
                 PartsPerPixelInProse(QStringLiteral("draw"))));
}

// The shape sets are listed from their table, with the default taken from a default-built
// ConversionOptions.
QString ShapeSetHelp() {
    return OptionHelp(QStringLiteral("      --shape-set SET"),
                      QStringLiteral("the characters shapes are chosen from: ") +
                          ValuesInProse(AllShapeSets(), ConversionOptions().shapeSet));
}

// The dither choices are listed the same way, so a row added to their table shows up here without
// any change to this text.
QString DitherHelp() {
    return OptionHelp(QStringLiteral("      --dither HOW"),
                      QStringLiteral("tones between the characters' own: ") +
                          ValuesInProse(AllDithers(), ConversionOptions().dither));
}

// Fixed prose, wrapped by hand. It ends with an empty line, as every section before the last does,
// so the sections join with a blank line between them.
QString UsageHelp() {
    return QStringLiteral(
        "Usage: glyphcaster-cli [OPTION]... PATH...\n"
        "Turns pictures into text art, one character per pixel, with the same rules as\n"
        "the Glyphcaster window: the same folder scan, result names and rendering.\n"
        "\n"
        "A PATH that is a folder is scanned through its whole tree for the pictures in it\n"
        "(or the files matching --ext); a file named as a PATH is converted whatever its\n"
        "name. A PATH of - reads more paths from standard input, one per line, as the\n"
        "run needs them: conversion starts with the first, and a list of any length\n"
        "takes no more memory than a short one; a read error there fails the run. When\n"
        "standard input begins as a picture does (JPEG, PNG, GIF, BMP, TIFF, WebP), -\n"
        "is that picture, named - in messages: its art goes to standard output unless\n"
        "-o DIR is given (then DIR/stdin.txt), as in: cat photo.jpg | glyphcaster-cli -\n"
        "\n");
}

// The options before --from-settings go through OptionHelp. The --from-settings block is
// pre-wrapped by hand to the same 24-column indent and 80-column width, so any change to
// kHelpIndent must be mirrored in it. DefaultRamp() fills the %1 of the ramp's description.
QString ChoicesHelp() {
    return QStringLiteral("Choices:\n") + SizeHelp() +
           OptionHelp(QStringLiteral("  -r, --ramp TEXT"),
                      QStringLiteral("the characters to draw with, lightest first; any Unicode "
                                     "text (default \"%1\")")
                          .arg(DefaultRamp())) +
           OptionHelp(QStringLiteral("      --preset N"),
                      QStringLiteral("one of the window's four ramps, 1 to 4 (below)")) +
           OptionHelp(
               QStringLiteral("  -w, --width COLS"),
               QStringLiteral(
                   "make the result COLS characters wide, scaling the picture smoothly first so "
                   "it keeps its proportions; 0: one character per pixel. Without -w or -s: the "
                   "terminal's width for results shown on it, 160 for html and ansi (a narrower "
                   "picture keeps its own), one character per pixel for txt files (the window's "
                   "result). At most 5000. COLS counts the columns a terminal gives the ramp's "
                   "characters: one with its marks (e + ring) is one, a wide one (CJK) two, "
                   "narrower ones beside it filled with a space; at one character per pixel each "
                   "code point is a character")) +
           OptionHelp(QStringLiteral("      --cell-ratio R"),
                      QStringLiteral("how much taller a character cell is than wide, for --width "
                                     "(default 2; for art shown on a terminal that tells its "
                                     "size in pixels, its cells')")) +
           FormatHelp() +
           OptionHelp(QStringLiteral("      --colors WHICH"),
                      QStringLiteral("ansi's colours: auto (the default: what the terminal "
                                     "shows; none where NO_COLOR is set, 24-bit where COLORTERM "
                                     "is truecolor or 24bit, where TERM's terminfo entry has RGB "
                                     "or Tc, or where TERM or the terminal's own variables name "
                                     "one that shows it (xterm, VTE, Konsole, kitty, foot, "
                                     "Alacritty, WezTerm, iTerm2, Windows Terminal; in tmux the "
                                     "terminal it runs in), else the terminfo entry's colours; "
                                     "24-bit in files), none, 8, 16, 256 or truecolor")) +
           OptionHelp(QStringLiteral("      --invert"),
                      QStringLiteral("the ramp from its dark end, for light-on-dark terminals and "
                                     "pages (shapes, blocks and braille ink the light)")) +
           OptionHelp(QStringLiteral("      --background"),
                      QStringLiteral("html and ansi, with --symbols ramp: each character on its "
                                     "pixel's colour, drawn in black or white, whichever reads (a "
                                     "dark page); the ramp's characters follow that ink, so dark "
                                     "stays dark. Shapes, blocks and braille give each character "
                                     "two colours of their own and refuse it")) +
           SymbolsHelp() + ShapeSetHelp() + DitherHelp() +
           QStringLiteral(
               "      --from-settings   take size, ramp, output folder and the Options menu's\n"
               "                        choices (Keep Folders too: each result below the folder\n"
               "                        named here that it was found in) from the window's\n"
               "                        stored ones, never written; options given here still\n"
               "                        win. A stored output folder that does not exist is\n"
               "                        refused, as the window's Start refuses it\n"
               "\n");
}

// Fixed text, wrapped by hand to the same indent as OptionHelp. The ranges and defaults it gives
// for levels, gamma, contrast and brightness are stated here as text, not read from any table.
QString AdjustmentsHelp() {
    return QStringLiteral(
        "Adjustments of the picture's tones:\n"
        "  as the window's Options > Adjust Picture makes them, after the picture is read\n"
        "  and scaled and before any character is chosen, in the order below, each\n"
        "  channel alike; at their defaults nothing is changed. Any of them takes the\n"
        "  place of the tone fit shapes, blocks and braille make by themselves.\n"
        "      --levels BLACK:WHITE  black and white points, whole numbers from 0 to 255\n"
        "                        (BLACK below WHITE; default 0:255): BLACK and darker\n"
        "                        become black, WHITE and lighter white, the values\n"
        "                        between spread evenly; auto: the picture's own darkest\n"
        "                        and lightest half percent (by R + G + B) made black and\n"
        "                        white\n"
        "      --gamma G         a number from 0.2 to 5 (default 1); above 1 lightens the\n"
        "                        mid-tones, below 1 darkens them\n"
        "      --contrast N      a whole number from -100 to 100 (default 0): the spread\n"
        "                        around mid-grey times 2^(N/25), 16 times at 100, a\n"
        "                        sixteenth at -100\n"
        "      --brightness N    a whole number from -100 to 100 (default 0): N percent\n"
        "                        of white added to every channel\n"
        "\n");
}

// Fixed text, wrapped by hand. Its --update paragraph names the extended attribute
// user.glyphcaster.source, which results carry their picture's path in.
QString WhereResultsGoHelp() {
    return QStringLiteral(
        "Where results go:\n"
        "  -o, --output DIR      into the folder DIR, made when missing (default: beside\n"
        "                        each picture);\n"
        "                        -o - writes the results to standard output, one after\n"
        "                        another: text and ansi art with an empty line between\n"
        "                        two pictures, html as one page that holds each picture\n"
        "                        in turn\n"
        "      --tree BASE       with -o DIR: each result at its picture's place below\n"
        "                        BASE, under DIR (BASE/a/x.jpg gives DIR/a/x.txt), its\n"
        "                        folders made as needed, never through a link. A result's\n"
        "                        name follows from its picture's folder alone, so any\n"
        "                        number of runs at once, each with any share of the\n"
        "                        pictures, give every picture the same result and no two\n"
        "                        pictures one: x.jpg gives x.txt unless another file of\n"
        "                        its folder has the name x before its extension (x.png,\n"
        "                        a sidecar x.xmp); then each is named after its whole\n"
        "                        name: x.jpg.txt, x.png.txt. Where DIR ignores letter\n"
        "                        case (FAT, exFAT), names are compared without it.\n"
        "                        Without --tree, results of one name from one run are\n"
        "                        named NAME.txt, NAME (2).txt, ... in the order given,\n"
        "                        and separate runs replace each other's\n"
        "  -u, --update          skip a picture whose result (the very name it would be\n"
        "                        written to) exists, is newer than the picture and was\n"
        "                        made from it: each result keeps the full path of its\n"
        "                        picture's file, links resolved, in the extended\n"
        "                        attribute user.glyphcaster.source (where\n"
        "                        the file system keeps none, the picture is converted\n"
        "                        again); choices changed since need a run without it\n"
        "\n"
        "Which files:\n"
        "      --ext EXT         what a folder scan takes: * for every file, jpg (or\n"
        "                        .jpg, *.jpg) for names ending in .jpg in any letter\n"
        "                        case; the closing line counts the files it passes over.\n"
        "                        Without it, the files named as pictures the program\n"
        "                        reads (.jpg, .png, .gif, ...); the others, such as the\n"
        "                        results of an earlier run beside them, are skipped\n"
        "      --list-skipped    name each file and folder a scan leaves out, with the\n"
        "                        reason: no picture's name without --ext, and what the\n"
        "                        scan never takes (hidden files, names starting with ~,\n"
        "                        folders named with control characters, ? or bytes that\n"
        "                        are not UTF-8, trash folders); the closing line counts\n"
        "                        them\n"
        "  -0                    paths read from standard input are separated by NUL, as\n"
        "                        find -print0 writes them\n"
        "\n");
}

// The exit statuses in this text repeat kAllConverted, kSomeFailed, kWrongUsage and kInterrupted
// (0, 1, 2 and 130), so the two must change together. The four ramps go in through one
// multi-argument arg call, which replaces %1 to %4 in a single pass. A ramp that itself holds "%2"
// is therefore printed as it is and not substituted again. PresetRamps() must hold at least four
// entries for at() to be valid.
QString RunningHelp() {
    return QStringLiteral(
               "Running:\n"
               "  -j, --jobs N          convert N pictures at once (default: the number of\n"
               "                        cores); results and messages still come in the order\n"
               "                        given\n"
               "  -q, --quiet           no progress line and no closing line\n"
               "  -h, --help            show this help\n"
               "      --version         show the version\n"
               "\n"
               "While standard error is a terminal, one line shows the count, pictures per\n"
               "second and the time left. A picture that cannot be converted is named on\n"
               "standard error (\"glyphcaster-cli: PATH: REASON\") and the others go on. Ctrl-C\n"
               "stops at once and leaves no partial result. The last line says what was done\n"
               "and where the results went, terminal or not, interrupted or not:\n"
               "\"glyphcaster-cli: 198 converted, 2 failed, 0.6 s; written into the folder\n"
               "'out'\" (\"..., 5 skipped, ...\" when any were, and that --list-skipped names\n"
               "them). When standard output is a terminal and the results went to files, the\n"
               "line before it says that -o - shows the art there. When -o - sends the results\n"
               "through a pipe to a program that shows them on this terminal (less, head), a\n"
               "run where all went well ends without that line, which would land in the middle\n"
               "of what the program shows. Without -o, when standard output is a pipe, one line\n"
               "says where the results went instead. Art shown on a terminal whose locale is\n"
               "not UTF-8 (LANG=C) is refused when its characters are not ASCII (blocks,\n"
               "braille, a ramp's): results in files are UTF-8.\n"
               "\n"
               "Exit status: 0 when every picture was converted, 1 when any was not (or none\n"
               "matched), 2 for wrong usage, 130 when interrupted.\n"
               "\n"
               "Ramps of --preset, lightest first:\n"
               "  1    \"%1\"\n"
               "  2    \"%2\"\n"
               "  3    \"%3\"\n"
               "  4    \"%4\"\n"
               "\n"
               "Examples:\n"
               "  glyphcaster-cli photo.jpg\n"
               "        writes photo.txt beside photo.jpg\n"
               "  glyphcaster-cli -s half -o out Pictures\n"
               "        every file of Pictures' tree at half size, into out\n"
               "  glyphcaster-cli -w 100 -f ansi -o - photo.jpg\n"
               "        100 columns of colour art on the terminal\n"
               "  find . -name '*.png' -print0 | glyphcaster-cli -0 -f html -o pages -\n"
               "        a page for every PNG below this folder, into pages\n"
               "  glyphcaster-cli -u --tree Photos -o art Photos\n"
               "        only what is new, as a tree\n"
               "  glyphcaster-cli --symbols braille --invert -w 80 -o - photo.jpg\n"
               "        80 columns of braille for a light-on-dark terminal\n"
               "  glyphcaster-cli --levels auto --gamma 1.4 -w 100 -f ansi -o - photo.jpg\n"
               "        a dark photo stretched to its full range and lightened, in colour\n")
        .arg(PresetRamps().at(0), PresetRamps().at(1), PresetRamps().at(2), PresetRamps().at(3));
}
}  // namespace

// The sections are put together in a fixed order: usage, choices, adjustments, where results go,
// then running. Each section but the last brings its own trailing blank line, so nothing is added
// between them here.
QString HelpText() {
    return UsageHelp() + ChoicesHelp() + AdjustmentsHelp() + WhereResultsGoHelp() + RunningHelp();
}

}  // namespace glyphcaster::cli
