// glyphcaster-cli: the window's conversion from a shell. See HelpText() in clioptions.cpp.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <optional>

#include "buildconfig.h"
#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/closingline.h"
#include "cli/standardinput.h"
#include "cli/terminal.h"
#include "common/fileops.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/platform/files.h"
#include "common/platform/processes.h"
#include "common/platform/signals.h"
#include "common/platform/terminals.h"
#include "common/printabletext.h"

namespace {

std::FILE* errors = stderr;

// -o DIR makes a missing folder, its parents too, as mkdir -p does (each synced into its parent,
// as the folders of a tree are); a file there is no folder.
QString OutputFolderProblem(const glyphcaster::cli::CliOptions& options) {
    using glyphcaster::FolderState;
    if (options.toStandardOutput || options.conversion.output != glyphcaster::OutputChoice::Folder)
        return {};
    const QString& folder = options.conversion.outputFolder;
    switch (glyphcaster::FolderExists(folder)) {
        case FolderState::Folder:
            return {};
        case FolderState::NotAFolder:
            return QStringLiteral("the output %1 is not a folder")
                .arg(glyphcaster::QuotedInMessage(folder));
        case FolderState::Unreadable:
            break;
    }
    const glyphcaster::Outcome<void> made =
        glyphcaster::Attempt([&] { glyphcaster::MakeFolders(folder); });
    if (made) return {};
    // The reason, and the folder on the way that failed unless it is the one named already.
    QString reason = made.failure();
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("^Cannot write \"(.*?)\": (.*)$"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(reason);
    if (named.hasMatch())
        reason = named.captured(1) == folder ? named.captured(2)
                                             : glyphcaster::QuotedInMessage(named.captured(1)) +
                                                   QStringLiteral(": ") + named.captured(2);
    return QStringLiteral("cannot make the output folder %1: %2")
        .arg(glyphcaster::QuotedInMessage(folder), glyphcaster::PrintableText(reason));
}

// What keeps the run from starting: the output folder, or art the terminal cannot show.
QString ProblemBeforeTheRun(const glyphcaster::cli::CliOptions& options,
                            const glyphcaster::cli::TerminalFacts& terminal) {
    const QString problem = OutputFolderProblem(options);
    return problem.isEmpty() ? glyphcaster::cli::CharactersTheTerminalCannotShow(options, terminal)
                             : problem;
}

}  // namespace

// The toolkit's own warnings about a picture are noise here too; its critical messages are not.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(errors, "glyphcaster-cli: %s\n",
                     glyphcaster::PrintableText(message).toUtf8().constData());
}

namespace {

// Each picture in flight holds a few files open (the picture; its result, written ahead or in its
// turn, and the result's folder), and the run a few more of its own.
constexpr int kFilesOfTheRun = 4;
constexpr int kFilesPerPicture = 4;

// A result waiting to be put in place with its group holds its file open, and with a tree the
// folder it goes into.
constexpr int kFilesPerWaitingResult = 2;

int JobsTheOpenFilesAllow(int jobs) {
    const int more = glyphcaster::platform::MoreFilesAllowed();
    return qBound(1, (more - kFilesOfTheRun) / kFilesPerPicture, jobs);
}

int ResultsPerGroupTheOpenFilesAllow(int jobs, int wanted) {
    const int left =
        glyphcaster::platform::MoreFilesAllowed() - kFilesOfTheRun - jobs * kFilesPerPicture;
    return qBound(1, left / kFilesPerWaitingResult, wanted);
}

}  // namespace

namespace {
using namespace glyphcaster::cli;

// Wrong usage, --help and --version are answered at once, with the exit status; nothing for a
// line that asks for a conversion.
std::optional<int> AnswerWithoutConverting(const CommandLine& line) {
    if (!line.usageError.isEmpty()) {
        std::fprintf(errors, "glyphcaster-cli: %s (see glyphcaster-cli --help)\n",
                     glyphcaster::PrintableText(line.usageError).toUtf8().constData());
        return kWrongUsage;
    }
    if (line.request == Request::Help) {
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return kAllConverted;
    }
    if (line.request == Request::Version) {
        std::printf("glyphcaster-cli %s\n", glyphcaster::buildconfig::kVersion);
        return kAllConverted;
    }
    return std::nullopt;
}

// A picture piped in takes the place of "-" (a second "-" adds nothing, as for a list). Where
// results would go beside their pictures, a picture piped in has none to go beside: the run's
// results go to standard output, as -o - sends them.
void TakePipedPicture(CliOptions& options, const QString& picture) {
    options.paths[options.paths.indexOf(QStringLiteral("-"))] = picture;
    options.paths.removeAll(QStringLiteral("-"));
    options.standardInputPicture = picture;
    if (!options.outputGiven && options.conversion.output != glyphcaster::OutputChoice::Folder)
        options.toStandardOutput = true;
}

// Converts what the line names, until done or interrupted; the exit status.
int Convert(CliOptions options, const TerminalFacts& terminal, QCoreApplication& application) {
    using glyphcaster::PrintableText;
    const bool errorsAreATerminal = terminal.errorIsTerminal;
    glyphcaster::platform::CatchStopRequests();
    const std::atomic<bool>& interrupted = glyphcaster::platform::StopRequested();
    // "-": a picture piped in, or the list of paths, told by the input's first bytes.
    std::unique_ptr<StandardInput> input;
    if (options.paths.contains(QStringLiteral("-"))) {
        input = std::make_unique<StandardInput>(glyphcaster::platform::kStandardInput, interrupted,
                                                glyphcaster::platform::StopRequestDescriptor());
        if (interrupted.load()) return kInterrupted;
        if (!input->failure().isEmpty()) {
            std::fprintf(errors, "glyphcaster-cli: %s\n",
                         PrintableText(input->failure()).toUtf8().constData());
            return kSomeFailed;
        }
        if (!input->picture().isEmpty()) TakePipedPicture(options, input->picture());
    }
    options.jobs = JobsTheOpenFilesAllow(options.jobs);
    options.resultsPerGroup =
        ResultsPerGroupTheOpenFilesAllow(options.jobs, options.resultsPerGroup);
    ApplyTerminalDefaults(options, terminal);
    if (const QString problem = ProblemBeforeTheRun(options, terminal); !problem.isEmpty()) {
        std::fprintf(errors, "glyphcaster-cli: %s\n", problem.toUtf8().constData());
        return kWrongUsage;
    }
    if (const QString note = WhereTheResultsGoInsteadOfThePipe(options, terminal); !note.isEmpty())
        std::fprintf(errors, "glyphcaster-cli: %s\n", PrintableText(note).toUtf8().constData());
    // A few more paths read than pictures in flight and prepared ahead: the next turns never
    // wait for the input.
    auto pictures =
        std::make_unique<PictureSource>(options, glyphcaster::platform::kStandardInput, interrupted,
                                        glyphcaster::platform::StopRequestDescriptor(),
                                        options.jobs + SmallPicturesAhead(options.jobs) + 2);
    if (input && input->picture().isEmpty()) pictures->StartWith(input->head(), input->ended());
    if (interrupted.load()) return kInterrupted;
    // Results sent to standard output usually end on the terminal the progress line is drawn on
    // (directly, or through head, less or cat) and would have it drawn into them.
    CliConversion conversion(
        options, std::move(pictures), errors, errorsAreATerminal,
        options.toStandardOutput && terminal.outputIsPipe && errorsAreATerminal);
    if (terminal.outputIsTerminal && !options.outputGiven)
        conversion.SayBeforeTheClosingLine(HowToShowTheArtHere());
    // Keys typed while the art is drawn on the terminal are not echoed into it.
    if (options.toStandardOutput) glyphcaster::platform::StopEchoOnOutputTerminal();
    QSocketNotifier interrupts(glyphcaster::platform::StopRequestDescriptor(),
                               QSocketNotifier::Read);
    QObject::connect(&interrupts, &QSocketNotifier::activated, &conversion,
                     &CliConversion::Interrupt);
    QObject::connect(&conversion, &CliConversion::finished, &application, &QCoreApplication::exit);
    QMetaObject::invokeMethod(&conversion, &CliConversion::Start, Qt::QueuedConnection);
    const int code = application.exec();
    glyphcaster::platform::RestoreEchoOnOutputTerminal();
    // Interrupted: pictures still being decoded are not waited for.
    if (code == kInterrupted) {
        std::fflush(errors);
        std::fflush(stdout);
        glyphcaster::platform::EndThisProcessNow(code);
    }
    return code;
}
}  // namespace

int main(int argc, char* argv[]) {
    glyphcaster::platform::FitMemoryUseToLimits();
    // The command line needs no GLib main loop, whose every thread would take a descriptor and end
    // the program when none is left.
    qputenv("QT_NO_GLIB", "1");
    // Before the toolkit settles on a UTF-8 locale of its own: the terminal's is the user's.
    const TerminalFacts terminal = ReadTerminal();
    // The libraries under the picture loader (libpng, libtiff, the toolkit's plugins) print what
    // they think of a damaged picture straight to standard error. The command line says it once,
    // in its own line for the picture: its messages go to a copy of standard error, theirs to
    // nowhere.
    errors = glyphcaster::platform::StandardErrorForOurMessagesOnly();
    qInstallMessageHandler(OnToolkitMessage);
    // Arguments by their bytes: a name that is not UTF-8 still names its file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << glyphcaster::PathFromNative(argv[i]);
    QCoreApplication application(argc, argv);
    const CommandLine line = ParseCommandLine(arguments);
    if (const std::optional<int> answered = AnswerWithoutConverting(line)) return *answered;
    return Convert(line.options, terminal, application);
}
