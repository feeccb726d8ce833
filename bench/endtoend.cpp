// bench-endtoend [--reduction none|half|quarter] OUTPUT_DIR PICTURE...
// Runs Glyphcaster's own window on the offscreen platform: fills the list, clicks "Start
// Converting" and waits for "Done.". A 10 ms timer on the GUI thread records the longest gap
// between its ticks. Prints "ms=<start to Done> stall_ms=<longest gap> rss_kb=<peak>
// child_rss_kb=<peak of the resize helper>".
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "app/window/form1.h"
#include "bench/benchsupport.h"
#include "common/platform/processes.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glyphcaster::platform::FitMemoryUseToLimits();  // as the window's own start does
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString reduction = QStringLiteral("none");
    if (arguments.size() > 1 && arguments.first() == QLatin1String("--reduction")) {
        reduction = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 2) return 2;
    const QString outputDir = arguments.takeFirst();

    BenchWindow bench(GLYPHCASTER_PROGRAM_DIR);
    glyphcaster::Form1& window = bench.window;
    Find<QComboBox>(window, "Combo1")->setEditText(QStringLiteral("   ...:+H#W@"));
    Find<QLineEdit>(window, "Text1")->setText(outputDir);
    if (reduction == QLatin1String("half")) Find<QRadioButton>(window, "Option2")->click();
    if (reduction == QLatin1String("quarter")) Find<QRadioButton>(window, "Option3")->click();
    window.fileList().AppendMany(arguments);
    bench.show();

    GuiStallWatch watch;
    QObject::connect(&window.conversionJob(), &glyphcaster::ConversionJob::finished, [&] {
        const qint64 elapsed = watch.elapsed();
        watch.Stop();
        rusage self{}, children{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("ms=%lld stall_ms=%lld rss_kb=%ld child_rss_kb=%ld messages=%lld\n",
                    static_cast<long long>(elapsed), static_cast<long long>(watch.longestGap()),
                    self.ru_maxrss, children.ru_maxrss,
                    static_cast<long long>(bench.dialogs.messages.size()));
        application.quit();
    });
    QTimer::singleShot(200, [&] {
        watch.Start();
        Find<QPushButton>(window, "PushButton2")->click();
    });
    return application.exec();
}
