// bench-terminal [--cell WxH] [--mode colour|dark-on-white|light-on-dark] -o OUT.png [FILE]
// Art (UTF-8 text, with or without ANSI colour escapes) drawn as a terminal shows it, in
// DejaVu Sans Mono in cells of 10 x 20 pixels unless --cell says otherwise, block elements and
// braille drawn from their geometry as VTE, kitty and foot draw them. colour (the default): a
// dark terminal, white on black until the escapes set colours; dark-on-white: black on white,
// light-on-dark: white on black, both without colours (a monochrome terminal). Reads FILE, or
// standard input without one.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <cstdio>

#include "bench/terminalart.h"
#include "common/failure.h"

namespace {

using glyphcaster::bench::TerminalColours;

int Usage() {
    std::fprintf(stderr,
                 "usage: bench-terminal [--cell WxH] [--mode colour|dark-on-white|light-on-dark] "
                 "-o OUT.png [FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    QSize cell(10, 20);
    QString mode = QStringLiteral("colour"), out, in;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--cell") && !args.isEmpty()) {
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.takeFirst());
            if (!size.hasMatch()) return Usage();
            cell = QSize(size.captured(1).toInt(), size.captured(2).toInt());
            if (cell.width() < 1 || cell.height() < 1 || cell.width() > 200 || cell.height() > 400)
                return Usage();
        } else if (option == QLatin1String("--mode") && !args.isEmpty()) {
            mode = args.takeFirst();
        } else if (option == QLatin1String("-o") && !args.isEmpty()) {
            out = args.takeFirst();
        } else if (!option.startsWith(u'-') && in.isEmpty()) {
            in = option;
        } else {
            return Usage();
        }
    }
    TerminalColours colours;  // a dark terminal
    if (mode == QLatin1String("dark-on-white"))
        colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    else if (mode != QLatin1String("light-on-dark") && mode != QLatin1String("colour"))
        return Usage();
    if (out.isEmpty()) return Usage();

    QFile file;
    const bool opened = in.isEmpty() ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(in), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "bench-terminal: cannot read %s\n",
                     in.isEmpty() ? "standard input" : qPrintable(in));
        return 1;
    }
    try {
        const auto rows = glyphcaster::bench::TerminalCellsOf(file.readAll(), colours,
                                                              mode == QLatin1String("colour"));
        if (!glyphcaster::DrawnAsSeen(rows, cell, colours.background).save(out, "PNG")) {
            std::fprintf(stderr, "bench-terminal: cannot write %s\n", qPrintable(out));
            return 1;
        }
    } catch (const glyphcaster::Failure& failure) {
        std::fprintf(stderr, "bench-terminal: %s\n", failure.what());
        return 1;
    }
    return 0;
}
