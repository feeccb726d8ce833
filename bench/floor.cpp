// bench-floor [--percent P] [--sync-each] OUTPUT_DIR|- PICTURE...
// Decodes each picture with QImageReader (at P% of its size when asked, using the decoder's
// scaled decoding), maps every pixel's R+G+B through a lookup table into one buffer, and writes
// the text with a plain write (with --sync-each, then syncs the file and its folder, as a program
// that makes each result durable on its own must); with "-" for the folder, each text goes to
// standard output. Prints "ms=<elapsed> rss_kb=<peak resident set>" (to standard error with "-").
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdio>

#include "bench/floortable.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int percent = 100;
    if (arguments.size() > 1 && arguments.first() == QLatin1String("--percent")) {
        percent = arguments.at(1).toInt();
        arguments = arguments.mid(2);
    }
    const bool syncEach = !arguments.isEmpty() && arguments.first() == QLatin1String("--sync-each");
    if (syncEach) arguments.removeFirst();
    if (arguments.size() < 2) return 2;
    const QString outputDir = arguments.takeFirst();
    const bool toStandardOutput = outputDir == QLatin1String("-");
    const int folder = ::open(QFile::encodeName(outputDir).constData(), O_RDONLY | O_DIRECTORY);
    QImageReader::setAllocationLimit(1024);

    const std::array<char, 766> table = FloorTable();

    QElapsedTimer timer;
    timer.start();
    for (const QString& path : arguments) {
        QImageReader reader(path);
        if (percent != 100) {
            const QSize size = reader.size();
            reader.setScaledSize(QSize(qMax(1, (size.width() * percent + 50) / 100),
                                       qMax(1, (size.height() * percent + 50) / 100)));
        }
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        const int width = image.width(), height = image.height();
        QByteArray text(qint64(qMax(height - 1, 0)) * (qMax(width - 1, 0) + 2) + 2,
                        Qt::Uninitialized);
        char* out = text.data();
        for (int y = 1; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 1; x < width; ++x)
                *out++ = table[qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])];
            *out++ = '\r';
            *out++ = '\n';
        }
        *out++ = '\r';
        *out++ = '\n';
        if (toStandardOutput) {
            if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
                return 1;
            continue;
        }
        QFile file(outputDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
                   QStringLiteral(".txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return 1;
        if (syncEach && (!file.flush() || ::fsync(file.handle()) != 0 || ::fsync(folder) != 0))
            return 1;
    }
    const qint64 elapsed = timer.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(toStandardOutput ? stderr : stdout, "ms=%lld rss_kb=%ld\n",
                 static_cast<long long>(elapsed), usage.ru_maxrss);
    return 0;
}
