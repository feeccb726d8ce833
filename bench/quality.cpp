// bench-quality [--columns N,...] [--cli PATH] [--with ARG]... [--tool NAME,...] [--mode NAME,...]
//               [--each] [--save DIR] PHOTO...
// How alike art and picture look to a viewer: each tool's art (ours in each way of drawing, and
// the peers Debian packages) drawn as a terminal shows it, in DejaVu Sans Mono in cells of
// 8 x 16 pixels (block elements and braille drawn from their geometry), against the picture
// brought to the same pixels by area averaging. The first figure is "near" SSIM: the drawing at
// its own pixels, not blurred (Gaussian window of 1.5 pixels, on Rec. 601 luminance); SSIM after
// both are blurred by half a cell and by a cell follows. Three modes, each tool in the polarity
// it is made for:
//   mono-dark   dark on white: ours as it is, jp2a and chafa with --invert;
//   mono-light  light on dark: ours with --invert, jp2a and chafa as they are;
//   colour      24-bit ANSI art on a dark terminal (white on black until the escapes say
//               otherwise), with the mean colour difference of cells (CIE76, Lab) besides;
//   colour-256, colour-16 (only when --mode names them): the same with each tool at that many
//               colours (ours --colors N, chafa -c N, jp2a at 8 bits or 4).
// Prints one Markdown table per mode (means over the photos, our ways also as a multiple of the
// peer of their family), with --each every photo's figures too. --tool and --mode take some of
// the names; --with gives ours one more argument (repeatable); --save DIR keeps every drawing
// and the picture at its size as PNG.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "bench/likeness.h"
#include "bench/terminalart.h"

namespace {

using namespace glyphcaster::bench;

const QSize kCell(8, 16);

enum class Mode { DarkOnWhite, LightOnDark, Colour, Colour256, Colour16 };

bool IsColour(Mode mode) {
    return mode == Mode::Colour || mode == Mode::Colour256 || mode == Mode::Colour16;
}

// How each tool names the colours of a colour mode.
QString OurColours(Mode mode) {
    return mode == Mode::Colour256  ? QStringLiteral("256")
           : mode == Mode::Colour16 ? QStringLiteral("16")
                                    : QStringLiteral("truecolor");
}

struct ModeFacts {
    Mode mode;
    QString name;
    QString title;
    TerminalColours colours;
};

const ModeFacts kModes[] = {
    {Mode::DarkOnWhite,
     QStringLiteral("mono-dark"),
     QStringLiteral("mono, dark on white"),
     {qRgb(0, 0, 0), qRgb(255, 255, 255)}},
    {Mode::LightOnDark,
     QStringLiteral("mono-light"),
     QStringLiteral("mono, light on dark"),
     {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
    {Mode::Colour,
     QStringLiteral("colour"),
     QStringLiteral("colour (24-bit), dark terminal"),
     {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
    {Mode::Colour256,
     QStringLiteral("colour-256"),
     QStringLiteral("colour (xterm's 256), dark terminal"),
     {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
    {Mode::Colour16,
     QStringLiteral("colour-16"),
     QStringLiteral("colour (16), dark terminal"),
     {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
};

struct Tool {
    QString name;     // as --tool takes it
    QString label;    // in the tables
    QString program;  // run with arguments(mode, columns) and the photo
    QString peer;     // ours: the peer of its family, by name
    std::function<std::optional<QStringList>(Mode, int)> arguments;  // none: not in that mode
};

std::vector<Tool> Tools(const QString& cli, const QStringList& with) {
    auto ours = [&](const QString& symbols, const QString& peer, const QStringList& extra,
                    bool colourOnly) {
        return Tool{symbols + (extra.isEmpty() ? QString() : QStringLiteral("-background")),
                    QStringLiteral("Glyphcaster ") + symbols +
                        (extra.isEmpty() ? QString() : u' ' + extra.join(u' ')),
                    cli, peer, [=](Mode mode, int columns) -> std::optional<QStringList> {
                        if (colourOnly && !IsColour(mode)) return std::nullopt;
                        QStringList arguments = with + extra;
                        if (mode == Mode::LightOnDark || (IsColour(mode) && extra.isEmpty()))
                            arguments << QStringLiteral("--invert");
                        if (IsColour(mode))
                            arguments << "-f"
                                      << "ansi"
                                      << "--colors" << OurColours(mode);
                        return arguments +
                               QStringList{
                                   "-q", "--symbols", symbols, "-w", QString::number(columns),
                                   "-o", "-"};
                    }};
    };
    auto chafa = [](const QString& symbols) {
        return Tool{QStringLiteral("chafa-") + symbols, QStringLiteral("chafa ") + symbols,
                    QStringLiteral("chafa"), QString(),
                    [symbols](Mode mode, int columns) -> std::optional<QStringList> {
                        QStringList arguments{"-f",           "symbols",
                                              "--symbols",    symbols,
                                              "-s",           QString::number(columns) + "x1000",
                                              "--font-ratio", "1/2"};
                        arguments << "-c"
                                  << (mode == Mode::Colour      ? "full"
                                      : mode == Mode::Colour256 ? "256"
                                      : mode == Mode::Colour16  ? "16"
                                                                : "none");
                        if (mode == Mode::DarkOnWhite) arguments << QStringLiteral("--invert");
                        return arguments;
                    }};
    };
    return {
        ours(QStringLiteral("ramp"), QStringLiteral("jp2a"), {}, false),
        ours(QStringLiteral("shapes"), QStringLiteral("chafa-ascii"), {}, false),
        ours(QStringLiteral("blocks"), QStringLiteral("chafa-block"), {}, false),
        ours(QStringLiteral("braille"), QStringLiteral("chafa-braille"), {}, false),
        ours(QStringLiteral("ramp"), QString(), {QStringLiteral("--background")}, true),
        Tool{"jp2a", "jp2a", "jp2a", QString(),
             [](Mode mode, int columns) -> std::optional<QStringList> {
                 QStringList arguments{"--width=" + QString::number(columns)};
                 if (mode == Mode::DarkOnWhite) arguments << QStringLiteral("--invert");
                 if (IsColour(mode))
                     arguments << "--colors"
                               << (mode == Mode::Colour      ? "--color-depth=24"
                                   : mode == Mode::Colour256 ? "--color-depth=8"
                                                             : "--color-depth=4");
                 return arguments;
             }},
        chafa(QStringLiteral("ascii")),
        chafa(QStringLiteral("braille")),
        chafa(QStringLiteral("block")),
        // libcaca's art is always coloured: only the colour mode has it. Its cells are as tall
        // as two widths (-x 1 -y 2), as everyone else's.
        Tool{"img2txt", "img2txt", "img2txt", QString(),
             [](Mode mode, int columns) -> std::optional<QStringList> {
                 if (mode != Mode::Colour) return std::nullopt;
                 return QStringList{"-W",  QString::number(columns), "-x", "1", "-y", "2", "-f",
                                    "utf8"};
             }},
    };
}

QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

struct Score {
    double near = 0, halfCell = 0, cell = 0, deltaE = 0;
};

// The art drawn in the mode's terminal and compared with the photo; none when there is no art
// to speak of (a failed run). With a stem, the drawing and the picture at its size are saved.
std::optional<Score> Judge(const RgbPlanes& photo, const QByteArray& art, const ModeFacts& mode,
                           const QString& stem) {
    const TerminalRows rows = TerminalCellsOf(art, mode.colours, IsColour(mode.mode));
    const QImage drawn = glyphcaster::DrawnAsSeen(rows, kCell, mode.colours.background);
    if (rows.empty() || drawn.width() < 4 * kCell.width()) return std::nullopt;
    const RgbPlanes seen = PlanesOf(drawn);
    const RgbPlanes picture = AreaResized(photo, drawn.size());
    const Plane a = LumaOf(picture), b = LumaOf(seen);
    Score score;
    score.near = Ssim(a, b);
    score.halfCell = Ssim(Blurred(a, kCell.width() / 2.0), Blurred(b, kCell.width() / 2.0));
    score.cell = Ssim(Blurred(a, kCell.width()), Blurred(b, kCell.width()));
    if (IsColour(mode.mode)) score.deltaE = MeanCellDeltaE(seen, picture, kCell);
    if (!stem.isEmpty()) {
        drawn.save(stem + QStringLiteral(".png"));
        ImageOf(picture).save(stem + QStringLiteral("-picture.png"));
    }
    return score;
}

struct Options {
    QList<int> columns = {80, 160};
    QString cli = QStringLiteral("glyphcaster-cli");
    QStringList with, tools, modes;
    bool each = false;
    QString save;
    QStringList photos;
};

std::optional<Options> OptionsOf(QStringList args) {
    Options options;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--each")) {
            options.each = true;
            continue;
        }
        if (args.isEmpty()) return std::nullopt;
        const QString value = args.takeFirst();
        if (option == QLatin1String("--columns")) {
            options.columns.clear();
            for (const QString& c : value.split(u',')) {
                if (c.toInt() < 1) return std::nullopt;
                options.columns << c.toInt();
            }
        } else if (option == QLatin1String("--with")) {
            options.with << value;
        } else if (option == QLatin1String("--tool")) {
            options.tools += value.split(u',');
        } else if (option == QLatin1String("--mode")) {
            options.modes += value.split(u',');
        } else if (option == QLatin1String("--save")) {
            options.save = value;
        } else if (option == QLatin1String("--cli")) {
            options.cli = value;
        } else {
            return std::nullopt;
        }
    }
    options.photos = args;
    return options;
}

// Scores by mode, columns and tool, each photo's in the order of the photos.
struct Measured {
    QString photo;
    Score score;
};
using Key = std::tuple<int, int, QString>;  // mode, columns, tool
using Results = std::map<Key, std::vector<Measured>>;

QString PhotoName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

void MeasurePhoto(const QString& path, const Options& options, const std::vector<Tool>& tools,
                  const std::vector<ModeFacts>& modes, Results& results) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "bench-quality: cannot read %s\n", qPrintable(path));
        return;
    }
    const RgbPlanes photo = PlanesOf(image);
    for (const int columns : options.columns)
        for (const ModeFacts& mode : modes)
            for (const Tool& tool : tools) {
                const std::optional<QStringList> arguments = tool.arguments(mode.mode, columns);
                if (!arguments) continue;
                const QByteArray art = Run(tool.program, *arguments + QStringList{path});
                const QString stem = options.save.isEmpty()
                                         ? QString()
                                         : options.save + u'/' + PhotoName(path) + u'-' +
                                               QString::number(columns) + u'-' + mode.name + u'-' +
                                               tool.name;
                const std::optional<Score> score = Judge(photo, art, mode, stem);
                if (!score) {
                    std::fprintf(stderr, "bench-quality: %s made no art of %s\n",
                                 qPrintable(tool.label), qPrintable(path));
                    continue;
                }
                results[{int(mode.mode), columns, tool.name}].push_back({PhotoName(path), *score});
            }
}

Score MeanOf(const std::vector<Measured>& list) {
    Score mean;
    for (const Measured& m : list) {
        mean.near += m.score.near / list.size();
        mean.halfCell += m.score.halfCell / list.size();
        mean.cell += m.score.cell / list.size();
        mean.deltaE += m.score.deltaE / list.size();
    }
    return mean;
}

// One cell of the table: the mean near SSIM, and for ours its multiple of its peer's.
QString NearCell(const Tool& tool, const Results& results, const ModeFacts& mode, int columns,
                 const std::vector<Tool>& tools) {
    const auto found = results.find({int(mode.mode), columns, tool.name});
    if (found == results.end()) return QStringLiteral("–");
    const double near = MeanOf(found->second).near;
    QString cell = QString::asprintf("%.3f", near);
    const auto peer = results.find({int(mode.mode), columns, tool.peer});
    if (!tool.peer.isEmpty() && peer != results.end())
        for (const Tool& other : tools)
            if (other.name == tool.peer)
                cell += QString::asprintf(" (%.2f × %s)", near / MeanOf(peer->second).near,
                                          qPrintable(other.label));
    return cell;
}

void PrintMode(const ModeFacts& mode, const Options& options, const std::vector<Tool>& tools,
               const Results& results) {
    const bool colour = IsColour(mode.mode);
    std::printf(
        "\n%s: near SSIM%s, then SSIM blurred by half a cell / a cell; means over the "
        "photos\n\n| tool |",
        qPrintable(mode.title), colour ? " of luminance and mean ΔE of cells" : "");
    for (const int columns : options.columns) std::printf(" near, %d columns |", columns);
    if (colour)
        for (const int columns : options.columns) std::printf(" ΔE, %d |", columns);
    for (const int columns : options.columns) std::printf(" blurred, %d |", columns);
    std::printf("\n|---|");
    for (int i = 0; i < options.columns.size() * (colour ? 3 : 2); ++i) std::printf("---|");
    std::printf("\n");
    for (const Tool& tool : tools) {
        if (!tool.arguments(mode.mode, 80)) continue;
        std::printf("| %s |", qPrintable(tool.label));
        std::vector<std::optional<Score>> means;
        for (const int columns : options.columns) {
            std::printf(" %s |", qPrintable(NearCell(tool, results, mode, columns, tools)));
            const auto found = results.find({int(mode.mode), columns, tool.name});
            means.push_back(found == results.end() ? std::nullopt
                                                   : std::optional(MeanOf(found->second)));
        }
        if (colour)
            for (const auto& mean : means)
                std::printf(mean ? " %.1f |" : " – |", mean ? mean->deltaE : 0);
        for (const auto& mean : means)
            std::printf(mean ? " %.3f / %.3f |" : " – |", mean ? mean->halfCell : 0,
                        mean ? mean->cell : 0);
        std::printf("\n");
    }
}

void PrintEach(const Options& options, const std::vector<Tool>& tools,
               const std::vector<ModeFacts>& modes, const Results& results) {
    std::printf(
        "\nEach photo\n\n| photo | mode | columns | tool | near | half a cell | a cell | "
        "ΔE |\n|---|---|---|---|---|---|---|---|\n");
    for (const ModeFacts& mode : modes)
        for (const int columns : options.columns)
            for (const Tool& tool : tools) {
                const auto found = results.find({int(mode.mode), columns, tool.name});
                if (found == results.end()) continue;
                for (const Measured& m : found->second)
                    std::printf(
                        "| %s | %s | %d | %s | %.3f | %.3f | %.3f | %s |\n", qPrintable(m.photo),
                        qPrintable(mode.name), columns, qPrintable(tool.label), m.score.near,
                        m.score.halfCell, m.score.cell,
                        IsColour(mode.mode) ? qPrintable(QString::number(m.score.deltaE, 'f', 1))
                                            : "–");
            }
}

// Whether every name asked for is one of the known; says which is not.
bool NamesKnown(const QStringList& asked, const QStringList& known, const char* what) {
    for (const QString& name : asked)
        if (!known.contains(name)) {
            std::fprintf(stderr, "bench-quality: no %s %s (%s)\n", what, qPrintable(name),
                         qPrintable(known.join(u',')));
            return false;
        }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = OptionsOf(application.arguments().mid(1));
    if (!options || options->photos.isEmpty()) {
        std::fprintf(stderr,
                     "usage: bench-quality [--columns N,...] [--cli PATH] [--with ARG]... "
                     "[--tool NAME,...] [--mode mono-dark,mono-light,colour] [--each] "
                     "[--save DIR] PHOTO...\n");
        return 2;
    }
    if (QStandardPaths::findExecutable(options->cli).isEmpty() &&
        !QFileInfo(options->cli).isExecutable()) {
        std::fprintf(stderr, "bench-quality: %s cannot be run\n", qPrintable(options->cli));
        return 2;
    }
    QStringList toolNames, modeNames;
    for (const Tool& tool : Tools(options->cli, options->with)) toolNames << tool.name;
    for (const ModeFacts& mode : kModes) modeNames << mode.name;
    if (!NamesKnown(options->tools, toolNames, "tool") ||
        !NamesKnown(options->modes, modeNames, "mode"))
        return 2;
    std::vector<Tool> tools;
    for (const Tool& tool : Tools(options->cli, options->with)) {
        if (!options->tools.isEmpty() && !options->tools.contains(tool.name)) continue;
        if (QStandardPaths::findExecutable(tool.program).isEmpty() &&
            !QFileInfo(tool.program).isExecutable()) {
            std::fprintf(stderr, "bench-quality: %s is not installed, left out\n",
                         qPrintable(tool.program));
            continue;
        }
        tools.push_back(tool);
    }
    std::vector<ModeFacts> modes;
    for (const ModeFacts& mode : kModes)
        if (options->modes.isEmpty() ? mode.mode != Mode::Colour256 && mode.mode != Mode::Colour16
                                     : options->modes.contains(mode.name))
            modes.push_back(mode);
    if (!options->save.isEmpty()) QDir().mkpath(options->save);

    Results results;
    for (qsizetype i = 0; i < options->photos.size(); ++i) {
        std::fprintf(stderr, "bench-quality: %s (%lld of %lld)\n",
                     qPrintable(PhotoName(options->photos[i])), qlonglong(i + 1),
                     qlonglong(options->photos.size()));
        MeasurePhoto(options->photos[i], *options, tools, modes, results);
    }
    std::printf(
        "Near SSIM of art drawn at 8 x 16 pixels per cell (DejaVu Sans Mono) against the "
        "picture area-averaged to the same pixels; %lld photos.\n",
        qlonglong(options->photos.size()));
    for (const ModeFacts& mode : modes) PrintMode(mode, *options, tools, results);
    if (options->each) PrintEach(*options, tools, modes, results);
    return 0;
}
