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
// The "colors" capability of a terminal type's terminfo entry, -1 without an entry.
int TerminfoColours(const QString& term) {
    if (term.isEmpty()) return -1;
#ifndef GLYPHCASTER_TERMINFO
    return -1;  // no terminfo here
#else
    int error = 0;
    if (setupterm(term.toLocal8Bit().constData(), STDERR_FILENO, &error) != 0) return -1;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours;
#endif
}
}  // namespace

TerminalFacts ReadTerminal() {
    TerminalFacts facts;
    facts.outputIsTerminal = platform::StandardOutputIsATerminal();
    facts.outputIsPipe = !facts.outputIsTerminal && platform::StandardOutputIsAPipe();
    facts.errorIsTerminal = platform::StandardErrorIsATerminal();
    facts.terminalAtHand = !facts.outputIsTerminal && platform::ATerminalIsAtHand();
    const std::optional<int> columns = facts.outputIsTerminal ? platform::StandardOutputColumns()
                                                              : platform::TerminalAtHandColumns();
    if (columns) facts.columns = *columns;
    bool number = false;
    const int variable = qEnvironmentVariable("COLUMNS").trimmed().toInt(&number);
    if (number && variable > 0) facts.columnsVariable = variable;
    facts.term = qEnvironmentVariable("TERM");
    facts.colorTerm = qEnvironmentVariable("COLORTERM");
    facts.noColor = !qEnvironmentVariable("NO_COLOR").isEmpty();
    if (facts.outputIsTerminal || facts.terminalAtHand)
        facts.terminfoColours = TerminfoColours(facts.term);
    facts.characterSet = platform::LocaleCharacterSet();
    return facts;
}

bool ShownOnATerminal(const CliOptions& options, const TerminalFacts& terminal) {
    return options.toStandardOutput &&
           (terminal.outputIsTerminal || (terminal.outputIsPipe && terminal.terminalAtHand));
}

ColourDepth AutoColourDepth(const CliOptions& options, const TerminalFacts& terminal) {
    if (!ShownOnATerminal(options, terminal)) {
        const bool piped = options.toStandardOutput && terminal.outputIsPipe;
        return piped && terminal.noColor ? ColourDepth::None : ColourDepth::TrueColour;
    }
    if (terminal.noColor) return ColourDepth::None;
    if (terminal.colorTerm == QLatin1String("truecolor") ||
        terminal.colorTerm == QLatin1String("24bit"))
        return ColourDepth::TrueColour;
    if (terminal.term.isEmpty() || terminal.term == QLatin1String("dumb")) return ColourDepth::None;
    if (terminal.terminfoColours >= 256) return ColourDepth::TwoFiftySix;
    if (terminal.terminfoColours >= 8) return ColourDepth::Sixteen;
    return ColourDepth::None;
}

int DefaultWidth(const CliOptions& options, const TerminalFacts& terminal) {
    if (ShownOnATerminal(options, terminal)) {
        if (terminal.columns > 0) return terminal.columns;
        if (terminal.columnsVariable > 0) return terminal.columnsVariable;
    }
    return FactsOf(options.conversion.format).defaultColumns;
}

void ApplyTerminalDefaults(CliOptions& options, const TerminalFacts& terminal) {
    if (!options.widthGiven && !options.sizeGiven) {
        options.conversion.width = DefaultWidth(options, terminal);
        options.conversion.widthAtMost = true;  // a small picture is not blown up to fill it
    }
    options.conversion.colours =
        options.colours ? *options.colours : AutoColourDepth(options, terminal);
}

QString CharactersTheTerminalCannotShow(const CliOptions& options, const TerminalFacts& terminal) {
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
