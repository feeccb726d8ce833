// What the terminal shows (colours, width), and the defaults the command line takes from it.
#include "cli/terminal.h"

#ifdef GLYPHCASTER_TERMINFO
#include <term.h>
#include <unistd.h>
#endif

#include "common/platform/terminals.h"
#include "common/printabletext.h"
#include "convert/formats.h"

#include <algorithm>

#ifdef GLYPHCASTER_TERMINFO
// terminfo names its capabilities as macros; these two would take the names of our own fields.
#undef columns
#undef lines
#endif

namespace glyphcaster::cli {

namespace {
// What a terminal type's terminfo entry says of its colours.
struct TerminfoColourFacts {
    int colours = -1;  // "colors"; -1 without an entry
    bool direct = false;
};

#ifdef GLYPHCASTER_TERMINFO
// Whether an entry has a capability in any of its kinds (RGB is a flag in most entries, a number
// or a string in some).
bool HasCapability(const char* name) {
    // The terminfo query functions are declared with a non-const char* parameter, so the name is
    // cast for them.
    char* capability = const_cast<char*>(name);
    // tigetflag returns -1 for a name that is no flag, and tigetnum returns -1 or -2 when absent
    // or no number, so only a value above 0 counts as present.
    if (tigetflag(capability) > 0 || tigetnum(capability) > 0) return true;
    const char* text = tigetstr(capability);
    // tigetstr gives null when the string is absent and (char*)-1 when the name is no string
    // capability; only a real pointer counts.
    return text != nullptr && text != reinterpret_cast<const char*>(-1);
}
#endif

// Leaves colours at -1 and direct false, as for a terminal type without an entry, when TERM is
// empty, when terminfo is not built in, or when setupterm fails.
TerminfoColourFacts ReadTerminfoColours(const QString& term) {
    TerminfoColourFacts facts;
    if (term.isEmpty()) return facts;
#ifndef GLYPHCASTER_TERMINFO
    return facts;  // no terminfo here
#else
    int error = 0;
    // Reads TERM's entry with standard error as the terminal. A nonzero result means no entry or
    // no terminfo database, and the defaults stand.
    if (setupterm(term.toLocal8Bit().constData(), STDERR_FILENO, &error) != 0) return facts;
    facts.colours = tigetnum(const_cast<char*>("colors"));
    // An entry whose "colors" is 16777216 (2^24) counts as direct even without the RGB or Tc
    // capability.
    facts.direct = facts.colours >= (1 << 24) || HasCapability("RGB") || HasCapability("Tc");
    // Frees the terminal that setupterm made current, after the reads that need it.
    del_curterm(cur_term);
    return facts;
#endif
}

// The first number in a text ("XTerm(379)": 379); -1 without one.
int FirstNumberIn(const QString& text) {
    // Skips to the first digit, then takes the run of digits after it. With "XTerm(379)", start is
    // 6 and end is 9, giving "379". Without a digit the slice is empty, toInt fails and the result
    // is -1.
    qsizetype start = 0;
    while (start < text.size() && !text[start].isDigit()) ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit()) ++end;
    bool number = false;
    const int value = text.mid(start, end - start).toInt(&number);
    return number ? value : -1;
}

bool NamesADirectColourTerminal(const QString& term) {
    static const QStringList kNames = {QStringLiteral("xterm-kitty"), QStringLiteral("foot"),
                                       QStringLiteral("foot-extra"), QStringLiteral("alacritty"),
                                       QStringLiteral("wezterm")};
    // Any entry ending in "-direct", such as "xterm-direct", counts as well as the named ones.
    return kNames.contains(term) || term.endsWith(QLatin1String("-direct"));
}

bool InsideTmux(const TerminalFacts& terminal) {
    // Either the TMUX variable (set by tmux for its programs) or a TERM such as "tmux-256color"
    // counts.
    return terminal.terminalVariables.contains(QStringLiteral("TMUX")) ||
           terminal.term.startsWith(QLatin1String("tmux"));
}

bool InsideScreen(const TerminalFacts& terminal) {
    // tmux wins: a "screen-256color" TERM with TMUX set is taken as tmux, so the outer terminal's
    // variables still count.
    return !InsideTmux(terminal) && terminal.term.startsWith(QLatin1String("screen"));
}

// Whether the terminal's own variables name one that shows 24-bit colour.
bool VariablesNameADirectColourTerminal(const QMap<QString, QString>& variables) {
    const auto has = [&](const char* name) { return variables.contains(QLatin1String(name)); };
    const auto number = [&](const char* name) {
        return FirstNumberIn(variables.value(QLatin1String(name)));
    };
    // A missing variable reads as "" and gives -1, below every threshold. VTE_VERSION "3600"
    // passes, and "3405" does not.
    if (number("XTERM_VERSION") >= 331 || number("VTE_VERSION") >= 3600) return true;
    if (has("KONSOLE_VERSION") || has("KITTY_WINDOW_ID") || has("ALACRITTY_WINDOW_ID") ||
        has("WT_SESSION"))
        return true;
    const QString program = variables.value(QStringLiteral("TERM_PROGRAM"));
    if (program == QLatin1String("WezTerm")) return true;
    // FirstNumberIn takes the major part of a dotted version: "3.4.19" gives 3.
    return program == QLatin1String("iTerm.app") && number("TERM_PROGRAM_VERSION") >= 3;
}
}  // namespace

// The only variables ReadTerminal copies into terminalVariables, and so the only ones
// VariablesNameADirectColourTerminal can see.
const QStringList& TerminalVariableNames() {
    static const QStringList kNames = {QStringLiteral("XTERM_VERSION"),
                                       QStringLiteral("VTE_VERSION"),
                                       QStringLiteral("KONSOLE_VERSION"),
                                       QStringLiteral("KITTY_WINDOW_ID"),
                                       QStringLiteral("ALACRITTY_WINDOW_ID"),
                                       QStringLiteral("WT_SESSION"),
                                       QStringLiteral("TERM_PROGRAM"),
                                       QStringLiteral("TERM_PROGRAM_VERSION"),
                                       QStringLiteral("TMUX")};
    return kNames;
}

bool ShowsTrueColour(const TerminalFacts& terminal) {
    // Inside screen, neither TERM's name nor the outer terminal's variables decide, only its
    // terminfo entry.
    if (InsideScreen(terminal)) return terminal.terminfoDirectColour;
    if (NamesADirectColourTerminal(terminal.term) || terminal.terminfoDirectColour) return true;
    // The console's TERM with variables left over from the terminal it was started from.
    if (terminal.term == QLatin1String("linux") || terminal.terminfoColours < 8) return false;
    return VariablesNameADirectColourTerminal(terminal.terminalVariables);
}

TerminalFacts ReadTerminal() {
    TerminalFacts facts;
    facts.outputIsTerminal = platform::StandardOutputIsATerminal();
    // A pipe is asked about only when standard output is no terminal, and a terminal at hand
    // likewise, so at most one of these describes standard output.
    facts.outputIsPipe = !facts.outputIsTerminal && platform::StandardOutputIsAPipe();
    facts.errorIsTerminal = platform::StandardErrorIsATerminal();
    facts.terminalAtHand = !facts.outputIsTerminal && platform::ATerminalIsAtHand();
    // The width comes from standard output's own terminal, or else from the terminal at hand.
    const std::optional<int> columns = facts.outputIsTerminal ? platform::StandardOutputColumns()
                                                              : platform::TerminalAtHandColumns();
    if (columns) facts.columns = *columns;
    bool number = false;
    // " 120 " trims to 120. A value that is no number, or is 0 or below, leaves columnsVariable at
    // 0.
    const int variable = qEnvironmentVariable("COLUMNS").trimmed().toInt(&number);
    if (number && variable > 0) facts.columnsVariable = variable;
    facts.term = qEnvironmentVariable("TERM");
    facts.colorTerm = qEnvironmentVariable("COLORTERM");
    facts.noColor = !qEnvironmentVariable("NO_COLOR").isEmpty();
    // terminfo is consulted only when some terminal is involved; otherwise colours stay -1 and
    // direct colour false.
    if (facts.outputIsTerminal || facts.terminalAtHand) {
        const TerminfoColourFacts terminfo = ReadTerminfoColours(facts.term);
        facts.terminfoColours = terminfo.colours;
        facts.terminfoDirectColour = terminfo.direct;
    }
    // Only variables that are set are kept, and one set to an empty value is kept with its empty
    // value.
    for (const QString& name : TerminalVariableNames())
        if (qEnvironmentVariableIsSet(name.toLatin1().constData()))
            facts.terminalVariables.insert(name, qEnvironmentVariable(name.toLatin1().constData()));
    facts.characterSet = platform::LocaleCharacterSet();
    // A cell of 8 by 16 pixels gives a ratio of 2.0. A zero size in either direction leaves
    // cellRatio at 0.
    if (facts.outputIsTerminal || facts.terminalAtHand)
        if (const std::optional<platform::CellPixels> cell = platform::TerminalCellPixels();
            cell && cell->width > 0 && cell->height > 0)
            facts.cellRatio = double(cell->height) / cell->width;
    return facts;
}

bool ShownOnATerminal(const CliOptions& options, const TerminalFacts& terminal) {
    // A pipe counts only while a terminal is at hand, as with a pager; a pipe to another program
    // with no terminal does not.
    return options.toStandardOutput &&
           (terminal.outputIsTerminal || (terminal.outputIsPipe && terminal.terminalAtHand));
}

ColourDepth AutoColourDepth(const CliOptions& options, const TerminalFacts& terminal) {
    if (!ShownOnATerminal(options, terminal)) {
        // Files, and pipes nobody watches, get 24-bit colour; only a pipe with NO_COLOR set gets
        // none.
        const bool piped = options.toStandardOutput && terminal.outputIsPipe;
        return piped && terminal.noColor ? ColourDepth::None : ColourDepth::TrueColour;
    }
    // The order holds the rules: NO_COLOR outranks COLORTERM, and COLORTERM outranks a dumb or
    // empty TERM.
    if (terminal.noColor) return ColourDepth::None;
    if (terminal.colorTerm == QLatin1String("truecolor") ||
        terminal.colorTerm == QLatin1String("24bit"))
        return ColourDepth::TrueColour;
    if (terminal.term.isEmpty() || terminal.term == QLatin1String("dumb")) return ColourDepth::None;
    if (ShowsTrueColour(terminal)) return ColourDepth::TrueColour;
    if (terminal.terminfoColours >= 256) return ColourDepth::TwoFiftySix;
    // 88 colours give Sixteen; 8 to 15 give Eight.
    if (terminal.terminfoColours >= 16) return ColourDepth::Sixteen;
    if (terminal.terminfoColours >= 8) return ColourDepth::Eight;
    return ColourDepth::None;
}

int DefaultWidth(const CliOptions& options, const TerminalFacts& terminal) {
    if (ShownOnATerminal(options, terminal)) {
        // The terminal's reported width outranks $COLUMNS; both are used only for results shown on
        // a terminal.
        if (terminal.columns > 0) return terminal.columns;
        if (terminal.columnsVariable > 0) return terminal.columnsVariable;
    }
    return FactsOf(options.conversion.format).defaultColumns;
}

void ApplyTerminalDefaults(CliOptions& options, const TerminalFacts& terminal) {
    // Giving either -w or -s leaves the width and widthAtMost as the options set them.
    if (!options.widthGiven && !options.sizeGiven) {
        options.conversion.width = DefaultWidth(options, terminal);
        options.conversion.widthAtMost = true;  // a small picture is not blown up to fill it
    }
    // An explicit --colors choice always wins over the terminal's guess.
    options.conversion.colours =
        options.colours ? *options.colours : AutoColourDepth(options, terminal);
    // Art shown on a terminal keeps the picture's proportions in that terminal's cells.
    if (!options.cellRatioGiven && ShownOnATerminal(options, terminal) && terminal.cellRatio > 0)
        options.conversion.cellRatio = std::clamp(terminal.cellRatio, 0.1, 10.0);
}

QString CharactersTheTerminalCannotShow(const CliOptions& options, const TerminalFacts& terminal) {
    // Compared in upper case, so "utf-8" and "utf8" pass as UTF-8 too.
    const QByteArray set = terminal.characterSet.toUpper();
    if (set == "UTF-8" || set == "UTF8" || !ShownOnATerminal(options, terminal) ||
        !DrawsBeyondAscii(options.conversion.symbols, options.conversion.shapeSet,
                          options.conversion.ramp))
        return {};
    return QStringLiteral(
               "the terminal's character set is %1, not UTF-8, and cannot show this art: use "
               "--symbols ramp with an ASCII ramp, or a UTF-8 locale")
        .arg(QString::fromLatin1(terminal.characterSet));
}

QString WhereTheResultsGoInsteadOfThePipe(const CliOptions& options,
                                          const TerminalFacts& terminal) {
    // Said even with -q: the pipe gets nothing, which a person there would not expect.
    if (!terminal.outputIsPipe || !terminal.errorIsTerminal || options.outputGiven) return {};
    const QString where = options.conversion.output == OutputChoice::Folder
                              ? QStringLiteral("into the folder %1")
                                    .arg(QuotedInMessage(options.conversion.outputFolder))
                              : QStringLiteral("beside their pictures");
    return QStringLiteral(
               "the results are written %1, not to standard output: -o - writes them "
               "to the pipe")
        .arg(where);
}

}  // namespace glyphcaster::cli
