// bench-scan FOLDER
// Drops FOLDER on Glyphcaster's list (its real window on the offscreen platform) and waits until
// the scan has filled the list. A 10 ms timer on the GUI thread records the longest gap between
// its ticks. Prints "ms=<drop to filled> stall_ms=<longest gap> files=<entries listed>".
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app/form1.h"
#include "bench/benchsupport.h"
#include "filelist/addfolder.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    BenchWindow bench;
    glyphcaster::Form1& window = bench.window;
    window.fileList().SetColumnTitle(QStringLiteral("Image File(s)"));
    window.show();

    GuiStallWatch watch;
    QObject::connect(&window.listFiller(), &glyphcaster::ListFiller::Idle, [&] {
        std::printf("ms=%lld stall_ms=%lld files=%d\n", static_cast<long long>(watch.elapsed()),
                    static_cast<long long>(watch.longestGap()), window.fileList().Count());
        application.quit();
    });
    QTimer::singleShot(200, [&] {
        watch.Start();
        glyphcaster::AddDroppedPaths(bench.dialogs, window.listFiller(),
                                     {QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]))});
    });
    return application.exec();
}
