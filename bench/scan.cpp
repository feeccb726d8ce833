// bench-scan FOLDER
// Drops FOLDER on Glyphcaster's list (its real window on the offscreen platform) and waits until
// the scan has filled the list. A 10 ms timer on the GUI thread records the longest gap between
// its ticks. Prints "ms=<drop to filled> stall_ms=<longest gap> files=<entries listed>
// before_kb=<resident memory at the drop> peak_kb=<peak resident memory>".
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app/window/form1.h"
#include "bench/benchsupport.h"
#include "common/paths.h"
#include "filelist/addfolder.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    BenchWindow bench;
    glyphcaster::Form1& window = bench.window;
    window.fileList().SetColumnTitle(QStringLiteral("Image File(s)"));
    bench.show();

    GuiStallWatch watch;
    long before_kb = 0;
    QObject::connect(&window.listFiller(), &glyphcaster::ListFiller::idle, [&] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("ms=%lld stall_ms=%lld files=%d before_kb=%ld peak_kb=%ld\n",
                    static_cast<long long>(watch.elapsed()),
                    static_cast<long long>(watch.longestGap()), window.fileList().Count(),
                    before_kb, usage.ru_maxrss);
        application.quit();
    });
    QTimer::singleShot(200, [&] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        before_kb = usage.ru_maxrss;
        watch.Start();
        glyphcaster::AddDroppedPaths(bench.dialogs, window.listFiller(),
                                     {glyphcaster::PathFromNative(argv[1])});
    });
    return application.exec();
}
