// What the terminal shows (colours, width), and the defaults the command line takes from it.
#include "cli/terminal.h"

#include <term.h>
#include <unistd.h>

#include "common/platform/terminals.h"

// terminfo names its capabilities as macros; these two would take the names of our own fields.
#undef columns
#undef lines

namespace glyphcaster::cli {

namespace {
// The "colors" capability of a terminal type's terminfo entry, -1 without an entry.
int TerminfoColours(const QString& term) {
    if (term.isEmpty()) return -1;
    int error = 0;
    if (setupterm(term.toLocal8Bit().constData(), STDOUT_FILENO, &error) != 0) return -1;
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours;
}
}  // namespace

TerminalFacts ReadTerminal() {
    TerminalFacts facts;
    facts.outputIsTerminal = platform::StandardOutputIsATerminal();
    if (const std::optional<int> columns = platform::StandardOutputColumns())
        facts.columns = *columns;
    facts.term = qEnvironmentVariable("TERM");
    facts.colorTerm = qEnvironmentVariable("COLORTERM");
    facts.noColor = !qEnvironmentVariable("NO_COLOR").isEmpty();
    if (facts.outputIsTerminal) facts.terminfoColours = TerminfoColours(facts.term);
    return facts;
}

ColourDepth AutoColourDepth(const CliOptions& options, const TerminalFacts& terminal) {
    if (!(options.toStandardOutput && terminal.outputIsTerminal)) return ColourDepth::TrueColour;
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
    if (options.toStandardOutput && terminal.outputIsTerminal && terminal.columns > 0)
        return terminal.columns;
    if (options.conversion.format != OutputFormat::Text) return kShownWidth;
    return 0;
}

void ApplyTerminalDefaults(CliOptions& options, const TerminalFacts& terminal) {
    if (!options.widthGiven && !options.sizeGiven) {
        options.conversion.width = DefaultWidth(options, terminal);
        options.conversion.widthAtMost = true;  // a small picture is not blown up to fill it
    }
    options.conversion.colours =
        options.colours ? *options.colours : AutoColourDepth(options, terminal);
}

}  // namespace glyphcaster::cli
