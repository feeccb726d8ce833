// Parses the command line's options into what a run is asked to do, and its help text.
#include "cli/clioptions.h"

#include "art/symbols.h"
#include "convert/formats.h"
#include "convert/outputnaming.h"
#include "convert/runchoices.h"
#include "convert/sizechoice.h"
#include "convert/storedchoices.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <vector>

#include "buildconfig.h"
#include "common/choicewords.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/platform/systemfolders.h"
#include "common/settingsstore.h"
#include "filelist/addfolder.h"

namespace glyphcaster::cli {

QString DefaultRamp() {
    return DefaultText(DefaultWhenAbsent(SettingKey::Ramp));
}

namespace {

struct Options {
    QCommandLineOption size{QStringList{"s", "size"}, QString(), QStringLiteral("SIZE")};
    QCommandLineOption ramp{QStringList{"r", "ramp"}, QString(), QStringLiteral("TEXT")};
    QCommandLineOption preset{QStringLiteral("preset"), QString(), QStringLiteral("N")};
    QCommandLineOption output{QStringList{"o", "output"}, QString(), QStringLiteral("DIR")};
    QCommandLineOption format{QStringList{"f", "format"}, QString(), QStringLiteral("FORMAT")};
    QCommandLineOption width{QStringList{"w", "width"}, QString(), QStringLiteral("COLS")};
    QCommandLineOption cellRatio{QStringLiteral("cell-ratio"), QString(), QStringLiteral("R")};
    QCommandLineOption jobs{QStringList{"j", "jobs"}, QString(), QStringLiteral("N")};
    QCommandLineOption extension{QStringLiteral("ext"), QString(), QStringLiteral("EXT")};
    QCommandLineOption nul{QStringLiteral("0")};
    QCommandLineOption fromSettings{QStringLiteral("from-settings")};
    QCommandLineOption quiet{QStringList{"q", "quiet"}};
    QCommandLineOption listSkipped{QStringLiteral("list-skipped")};
    QCommandLineOption tree{QStringLiteral("tree"), QString(), QStringLiteral("BASE")};
    QCommandLineOption update{QStringList{"u", "update"}};
    QCommandLineOption colors{QStringLiteral("colors"), QString(), QStringLiteral("WHICH")};
    QCommandLineOption invert{QStringLiteral("invert")};
    QCommandLineOption background{QStringLiteral("background")};
    QCommandLineOption symbols{QStringLiteral("symbols"), QString(), QStringLiteral("WHICH")};
    QCommandLineOption shapeSet{QStringLiteral("shape-set"), QString(), QStringLiteral("SET")};
    QCommandLineOption dither{QStringLiteral("dither"), QString(), QStringLiteral("HOW")};
    QCommandLineOption brightness{QStringLiteral("brightness"), QString(), QStringLiteral("N")};
    QCommandLineOption contrast{QStringLiteral("contrast"), QString(), QStringLiteral("N")};
    QCommandLineOption gamma{QStringLiteral("gamma"), QString(), QStringLiteral("G")};
    QCommandLineOption levels{QStringLiteral("levels"), QString(), QStringLiteral("BLACK:WHITE")};
    QCommandLineOption help{QStringList{"h", "help"}};
    QCommandLineOption version{QStringLiteral("version")};

    QList<QCommandLineOption> all() const {
        return {size,       ramp,      preset, output,       format,  width,       cellRatio,
                jobs,       extension, nul,    fromSettings, quiet,   listSkipped, tree,
                update,     colors,    invert, background,   symbols, shapeSet,    dither,
                brightness, contrast,  gamma,  levels,       help,    version};
    }
};

// A usage error: its one line.
// The ramp's characters in the other order, a character beyond the BMP kept whole.
QString Reversed(const QString& ramp) {
    QList<uint> characters = ramp.toUcs4();
    std::reverse(characters.begin(), characters.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             characters.size());
}

[[noreturn]] void Wrong(const QString& what) {
    throw Failure(what);
}

Reduction SizeNamed(const QString& name) {
    if (const std::optional<Reduction> reduction = ReductionNamed(name.toStdString()))
        return *reduction;
    Wrong(QStringLiteral("--size must be full, half or quarter, not '%1'").arg(name));
}

// --colors: none for auto, which the terminal settles.
std::optional<ColourDepth> ColoursNamed(const QString& name) {
    if (name == QLatin1String("auto")) return std::nullopt;
    if (name == QLatin1String("none")) return ColourDepth::None;
    if (name == QLatin1String("8")) return ColourDepth::Eight;
    if (name == QLatin1String("16")) return ColourDepth::Sixteen;
    if (name == QLatin1String("256")) return ColourDepth::TwoFiftySix;
    if (name == QLatin1String("truecolor")) return ColourDepth::TrueColour;
    Wrong(
        QStringLiteral("--colors must be auto, none, 8, 16, 256 or truecolor, not '%1'").arg(name));
}

// A word of a choice's table (symbols.h, formats.h), or wrong usage naming the table's words.
template <typename Value>
Value Named(const QString& word, const char* option, std::optional<Value> (*named)(QStringView),
            const QList<Value>& all) {
    if (const std::optional<Value> value = named(word)) return *value;
    Wrong(QStringLiteral("%1 must be %2, not '%3'")
              .arg(QLatin1String(option), WordsInProse(all), word));
}

int WholeNumber(const QString& text, const char* option, int lowest, int highest) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        Wrong(QStringLiteral("%1 must be a whole number from %2 to %3, not '%4'")
                  .arg(QLatin1String(option))
                  .arg(lowest)
                  .arg(highest)
                  .arg(text));
    return value;
}

// --brightness, --contrast, --gamma and --levels over what the choices hold (the stored ones, with
// --from-settings).
void ReadAdjustments(const QCommandLineParser& parser, const Options& o, Adjustments& adjusted) {
    if (parser.isSet(o.brightness))
        adjusted.brightness = WholeNumber(parser.value(o.brightness), "--brightness",
                                          kLeastBrightness, kMostBrightness);
    if (parser.isSet(o.contrast))
        adjusted.contrast =
            WholeNumber(parser.value(o.contrast), "--contrast", kLeastContrast, kMostContrast);
    if (parser.isSet(o.gamma)) {
        const std::optional<double> gamma = GammaNamed(parser.value(o.gamma));
        if (!gamma)
            Wrong(QStringLiteral("--gamma must be a number from %1 to %2, not '%3'")
                      .arg(kLeastGamma)
                      .arg(kMostGamma)
                      .arg(parser.value(o.gamma)));
        adjusted.gamma = *gamma;
    }
    if (parser.isSet(o.levels)) {
        const std::optional<LevelsChoice> levels = LevelsNamed(parser.value(o.levels));
        if (!levels)
            Wrong(QStringLiteral("--levels must be auto or BLACK:WHITE, whole numbers from %1 to "
                                 "%2 with BLACK below WHITE, not '%3'")
                      .arg(kLeastBlackPoint)
                      .arg(kMostWhitePoint)
                      .arg(parser.value(o.levels)));
        adjusted.autoLevels = levels->automatic;
        adjusted.black = levels->black;
        adjusted.white = levels->white;
    }
}

// The window's stored choices, made into a run's options as the window makes them; the width
// counts as given unless it is the default (which the command line settles as a terminal needs).
void TakeStoredChoices(CliOptions& options) {
    const SettingsStore settings;
    if (!settings.loadFailure().isEmpty())
        Wrong(QStringLiteral("--from-settings: ") + settings.loadFailure());
    const Outcome<WindowChoices> stored = Attempt([&] {
        return StoredWindowChoices(settings, platform::DesktopOrHomeFolder() + kSeparator);
    });
    if (!stored)
        Wrong(QStringLiteral("the stored output choice in %1 is not a truth value")
                  .arg(settings.filePath()));
    options.conversion = RunOptionsOf(stored.value());
    options.widthGiven = stored.value().menu.width.kind != TextWidth::Kind::Default;
    options.cellRatioGiven = true;
}

// The window's Start refuses an output folder that does not exist unless results go beside the
// pictures; so does a run that takes its output choice from the window.
void RequireStoredOutputFolder(const ConversionOptions& stored) {
    if (!OutputFolderIsMissing(stored)) return;
    Wrong(QStringLiteral("the stored Output Folder '%1' does not exist (the window refuses it "
                         "too): choose another there, or give -o DIR")
              .arg(stored.outputFolder));
}

// The ramp: a preset or the one given, checked, and turned for light ink.
void ReadRamp(const QCommandLineParser& parser, const Options& o, CliOptions& options) {
    if (parser.isSet(o.preset))
        options.conversion.ramp =
            PresetRamps().at(WholeNumber(parser.value(o.preset), "--preset", 1, 4) - 1);
    if (parser.isSet(o.ramp)) options.conversion.ramp = parser.value(o.ramp);
    // A line break in the ramp would break the result's rows, and an escape would reach the
    // terminal that shows it.
    for (const QChar c : options.conversion.ramp)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            Wrong(QStringLiteral("the ramp must not hold control characters"));
    options.conversion.keepUndottedNames = true;
    // Light-on-dark terminals and pages: the ramp taken from its dark end.
    if (parser.isSet(o.invert)) {
        options.conversion.ramp = Reversed(options.conversion.ramp);
        options.conversion.lightInk = true;
    }
    if (options.conversion.ramp.isEmpty()) Wrong(QStringLiteral("the ramp is empty"));
}

// Where the results go: -o, or the window's stored choice.
void ReadOutput(const QCommandLineParser& parser, const Options& o, CliOptions& options) {
    if (parser.isSet(o.output)) {
        options.outputGiven = true;
        const QString output = parser.value(o.output);
        options.toStandardOutput = output == QLatin1String("-");
        options.conversion.output =
            options.toStandardOutput ? OutputChoice::BesideSource : OutputChoice::Folder;
        options.conversion.outputFolder = options.toStandardOutput ? QString() : output;
    }
    if (parser.isSet(o.fromSettings) && !options.outputGiven)
        RequireStoredOutputFolder(options.conversion);
}

// How the art is drawn: its format, symbols, dithering and the picture's adjustments.
void ReadDrawing(const QCommandLineParser& parser, const Options& o, CliOptions& options) {
    if (parser.isSet(o.format))
        options.conversion.format =
            Named(parser.value(o.format), "--format", FormatNamed, AllFormats());
    if (parser.isSet(o.background)) options.conversion.background = true;
    if (parser.isSet(o.symbols))
        options.conversion.symbols =
            Named(parser.value(o.symbols), "--symbols", SymbolsNamed, AllSymbols());
    // Shapes, blocks and braille give each character its ink's and its paper's colours already:
    // a colour behind it would change nothing.
    if (parser.isSet(o.background) && options.conversion.symbols != Symbols::Ramp)
        Wrong(QStringLiteral("--background is for --symbols %1 only: with %2 each character has "
                             "two colours of its own")
                  .arg(QLatin1String(FactsOf(Symbols::Ramp).word),
                       QLatin1String(FactsOf(options.conversion.symbols).word)));
    if (parser.isSet(o.shapeSet))
        options.conversion.shapeSet =
            Named(parser.value(o.shapeSet), "--shape-set", ShapeSetNamed, AllShapeSets());
    if (parser.isSet(o.dither))
        options.conversion.dither =
            Named(parser.value(o.dither), "--dither", DitherNamed, AllDithers());
    ReadAdjustments(parser, o, options.conversion.adjustments);
}

// How wide the art is, and its cells' shape and colours.
void ReadWidth(const QCommandLineParser& parser, const Options& o, CliOptions& options) {
    if (parser.isSet(o.width)) {
        const QString text = parser.value(o.width);
        bool whole = false;
        if (const qlonglong asked = text.toLongLong(&whole); whole && asked > kMaxTextWidth)
            Wrong(QStringLiteral("--width is too wide: ") + WidthPastTheLimit(asked));
        options.conversion.width = WholeNumber(text, "--width", 0, kMaxTextWidth);
        options.conversion.widthAtMost = false;
        options.widthGiven = true;
    }
    // The window's stored width may be any number.
    if (options.conversion.width > kMaxTextWidth)
        Wrong(QStringLiteral("the stored Text Width is too wide: ") +
              WidthPastTheLimit(options.conversion.width));
    if (parser.isSet(o.colors)) options.colours = ColoursNamed(parser.value(o.colors));
    if (parser.isSet(o.cellRatio)) {
        options.cellRatioGiven = true;
        bool ok = false;
        options.conversion.cellRatio = parser.value(o.cellRatio).toDouble(&ok);
        // Outside this range a cell is a line or a column, never a character.
        if (!ok || !(options.conversion.cellRatio >= 0.1 && options.conversion.cellRatio <= 10.0))
            Wrong(QStringLiteral("--cell-ratio must be a number from 0.1 to 10, not '%1'")
                      .arg(parser.value(o.cellRatio)));
    }
}

// How the run goes: its jobs, what a folder scan takes, what it says, and --tree.
void ReadRunning(const QCommandLineParser& parser, const Options& o, CliOptions& options) {
    if (parser.isSet(o.jobs)) options.jobs = WholeNumber(parser.value(o.jobs), "--jobs", 1, 256);
    if (parser.isSet(o.extension)) {
        options.extensionGiven = true;
        options.extension = ExtensionOfAnswer(parser.value(o.extension));
    }
    if (parser.isSet(o.nul)) options.nulSeparated = true;
    if (parser.isSet(o.quiet)) options.quiet = true;
    if (parser.isSet(o.listSkipped)) options.listSkipped = true;
    if (parser.isSet(o.update)) options.update = true;
    if (parser.isSet(o.tree)) {
        if (options.conversion.output != OutputChoice::Folder || options.toStandardOutput)
            Wrong(QStringLiteral("--tree needs --output DIR, the folder the tree is made in"));
        options.conversion.treeBase = parser.value(o.tree);
        if (FolderExists(options.conversion.treeBase) != FolderState::Folder)
            Wrong(QStringLiteral("the --tree folder '%1' does not exist")
                      .arg(options.conversion.treeBase));
    }
}

// The choices before the options given: the command line's defaults, or the window's stored
// ones.
CliOptions ChoicesBeforeTheOptions(const QCommandLineParser& parser, const Options& o) {
    CliOptions options;
    options.conversion.ramp = DefaultRamp();
    options.conversion.output = OutputChoice::BesideSource;
    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(o.fromSettings)) TakeStoredChoices(options);
    return options;
}

// Each option changes its choice only when it is given: one not given leaves the choice as it
// was before (the window's, with --from-settings).
CliOptions Read(const QCommandLineParser& parser, const Options& o, const CliOptions* over) {
    CliOptions options = over ? *over : ChoicesBeforeTheOptions(parser, o);
    if (parser.isSet(o.size)) {
        options.sizeGiven = true;
        options.conversion.reduction = SizeNamed(parser.value(o.size));
    }
    ReadRamp(parser, o, options);
    ReadOutput(parser, o, options);
    ReadDrawing(parser, o, options);
    ReadWidth(parser, o, options);
    ReadRunning(parser, o, options);
    options.paths = parser.positionalArguments();
    if (options.paths.isEmpty()) Wrong(QStringLiteral("no pictures given"));
    return options;
}

}  // namespace

namespace {

// The edits (a character added, taken away, changed, or two side by side swapped) that make one
// word the other.
int EditsBetween(const QString& a, const QString& b) {
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i) d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j) d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int changed = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

// The long option nearest to a mistyped one, when it is near enough to be what was meant.
QString NearestOption(const QString& typed, const QList<QCommandLineOption>& options) {
    const int allowed = std::clamp(int(typed.size()) / 3, 1, 2);
    QString nearest;
    int fewest = allowed + 1;
    for (const QCommandLineOption& option : options)
        for (const QString& name : option.names()) {
            if (name.size() < 2) continue;
            const int edits = EditsBetween(typed.toLower(), name);
            if (edits < fewest) {
                fewest = edits;
                nearest = name;
            }
        }
    return nearest;
}

// The option of the list a name stands for; none when it is unknown.
const QCommandLineOption* OptionNamed(const QString& name,
                                      const QList<QCommandLineOption>& options) {
    for (const QCommandLineOption& option : options)
        if (option.names().contains(name)) return &option;
    return nullptr;
}

// What to add to the parser's "Unknown option" line: the option meant by a mistyped long one,
// or, for a word after a single dash (a file named "-dash.png" read as the options d, a, s...),
// how to name such a file. The values of options ("--brightness -20") are no options.
QString HintForUnknownOptions(const QStringList& arguments,
                              const QList<QCommandLineOption>& options) {
    bool dashedWord = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) break;
        if (argument.startsWith(QLatin1String("--"))) {
            const QString typed = argument.mid(2).section(u'=', 0, 0);
            if (const QCommandLineOption* known = OptionNamed(typed, options)) {
                if (!known->valueName().isEmpty() && !argument.contains(u'=')) ++i;
                continue;
            }
            const QString nearest = NearestOption(typed, options);
            if (!nearest.isEmpty()) return QStringLiteral("; did you mean --%1?").arg(nearest);
            // "--my.png" is a file's name more likely than an option's.
            dashedWord = dashedWord || typed.contains(u'.') || typed.contains(u'/');
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            const QCommandLineOption* known = OptionNamed(argument.mid(1, 1), options);
            if (!known) {
                dashedWord = dashedWord || argument.size() > 2;
            } else if (!known->valueName().isEmpty() && argument.size() == 2) {
                ++i;  // "-w 80"; "-w80" holds its value
            }
        }
    }
    if (!dashedWord) return {};
    return QStringLiteral("; to name a file that starts with '-', put '--' before it");
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const CliOptions* over) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const Options o;
    parser.addOptions(o.all());
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.usageError = parser.errorText().remove(QRegularExpression(QStringLiteral("\\.$")));
        if (!parser.unknownOptionNames().isEmpty())
            line.usageError += HintForUnknownOptions(arguments, o.all());
        return line;
    }
    if (parser.isSet(o.help)) {
        line.request = Request::Help;
        return line;
    }
    if (parser.isSet(o.version)) {
        line.request = Request::Version;
        return line;
    }
    const Outcome<CliOptions> options = Attempt([&] { return Read(parser, o, over); });
    if (!options) {
        line.usageError = options.failure();
    } else {
        line.options = options.value();
    }
    return line;
}

}  // namespace glyphcaster::cli
