// bench-startup bare-window|window [SETTINGS_FILE]|bare-core
// Starts and ends at once, so that a run's wall time, measured from outside, is its start-up:
//   bare-window  a bare Qt Widgets window showing one button, ended at its first paint;
//   window       Glyphcaster's window as the program starts it (the menu bar around the client
//                area, its load step included), ended at the client area's first paint; with
//                SETTINGS_FILE the settings an earlier start left there (a user's usual start),
//                else a first start's empty settings;
//   bare-core    a bare QCoreApplication program printing one line, the floor for
//                "glyphcaster-cli --version".
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/window/form1.h"
#include "app/window/programstyle.h"
#include "bench/benchsupport.h"

namespace {
// Ends the program once the watched widget has painted.
class QuitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }
};
}  // namespace

int main(int argc, char* argv[]) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "bare-core") {
        QCoreApplication application(argc, argv);
        std::printf("bare 1.0.0\n");
        return 0;
    }
    QApplication application(argc, argv);
    QuitAtFirstPaint quit;
    if (mode == "bare-window") {
        QPushButton button(QStringLiteral("Start Converting"));
        button.installEventFilter(&quit);
        button.show();
        return application.exec();
    }
    glyphcaster::UseProgramStyle();
    BenchWindow bench(GLYPHCASTER_PROGRAM_DIR,
                      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    glyphcaster::Form1& window = bench.window;
    window.Form_Load();
    window.installEventFilter(&quit);
    bench.show();
    return application.exec();
}
