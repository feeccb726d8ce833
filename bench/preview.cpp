// bench-preview PICTURE: the preview of one large picture through the real window on the
// offscreen platform. Prints on one line:
//   fit_ms       Space on the entry to the Fit view on screen (a fresh process: nothing cached)
//   fit_type_stall_ms, fit_type_last_ms, actual_type_stall_ms, actual_type_last_ms
//                ten characters typed into the ramp box 40 ms apart, in each view: the longest
//                gap of a 10 ms timer on the GUI thread, and the time from the last key until
//                the preview shows the art drawn with the last text
//   shapes_fit_ms, blocks_fit_ms, braille_fit_ms, ramp_fit_ms
//                the Symbols choice below the art changed, in the Fit view: the time until
//                the preview shows the art drawn in the new symbols
//   scroll_median_ms, scroll_max_ms
//                the Actual view scrolled down a page at a time, 30 times: each page's painting
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/preview/glyphview.h"
#include "app/preview/previewwindow.h"
#include "app/window/entryactions.h"
#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "bench/benchsupport.h"

namespace {

void WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) throw std::runtime_error("timed out");
}

struct Typing {
    qint64 stall = 0;
    qint64 last = 0;
};

// Types ten characters 40 ms apart, as a quick typist does, then waits for the last ramp's art.
Typing TypeTenCharacters(glyphcaster::PreviewWindow& preview, QLineEdit& ramp) {
    ramp.setText(QStringLiteral(" "));
    WaitUntil([&] { return preview.settled(); });
    const QString typed = QStringLiteral(".:-=+*#%@W");
    GuiStallWatch watch;
    QElapsedTimer sinceLastKey;
    qint64 lastShown = -1;
    auto shown = QObject::connect(&preview, &glyphcaster::PreviewWindow::shown, [&] {
        if (sinceLastKey.isValid()) lastShown = sinceLastKey.elapsed();
    });
    watch.Start();
    for (int i = 0; i < typed.size(); ++i) {
        QTimer::singleShot(40 * i, &ramp, [&, i] {
            QTest::keyClick(&ramp, typed.at(i).toLatin1());
            if (i == typed.size() - 1) sinceLastKey.start();
        });
    }
    WaitUntil([&] { return sinceLastKey.isValid() && preview.settled() && lastShown >= 0; });
    watch.Stop();
    QObject::disconnect(shown);
    return {watch.longestGap(), lastShown};
}

// Picks the symbols in the preview's own choice, as a user does, and waits for their art.
qint64 RedrawIn(glyphcaster::PreviewWindow& preview, const QString& symbols) {
    auto* choice = preview.findChild<QComboBox*>(QStringLiteral("PreviewSymbols"));
    const int index = choice->findText(symbols, Qt::MatchStartsWith);
    if (index < 0) throw std::runtime_error("no such symbols");
    bool shown = false;
    auto connection =
        QObject::connect(&preview, &glyphcaster::PreviewWindow::shown, [&] { shown = true; });
    QElapsedTimer clock;
    clock.start();
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    WaitUntil([&] { return shown && preview.settled(); });
    QObject::disconnect(connection);
    return clock.elapsed();
}

std::vector<qint64> PagePaints(glyphcaster::GlyphView& view) {
    std::vector<qint64> paints;
    QScrollBar* bar = view.verticalScrollBar();
    for (int page = 0; page < 30; ++page) {
        bar->setValue(bar->value() + bar->pageStep());
        QElapsedTimer clock;
        clock.start();
        view.viewport()->repaint();
        paints.push_back(clock.nsecsElapsed() / 1000);
    }
    std::sort(paints.begin(), paints.end());
    return paints;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    BenchWindow bench(GLYPHCASTER_PROGRAM_DIR);
    glyphcaster::Form1& window = bench.window;
    window.fileList().SetColumnTitle(QStringLiteral("Image File(s)"));
    window.fileList().Append(QString::fromLocal8Bit(argv[1]));
    bench.show();
    QTest::qWait(200);
    auto* list = Find<glyphcaster::FileListView>(window, "ListView1");
    list->setFocus();
    list->SelectPosition(1);

    QElapsedTimer clock;
    qint64 fitMs = -1;
    clock.start();
    QTest::keyClick(list, Qt::Key_Space);
    glyphcaster::PreviewWindow* preview = window.entryActions().preview();
    QObject::connect(preview, &glyphcaster::PreviewWindow::shown,
                     [&] { fitMs = fitMs < 0 ? clock.elapsed() : fitMs; });
    WaitUntil([&] { return fitMs >= 0 && preview->settled(); });

    auto* ramp = Find<QComboBox>(window, "Combo1")->lineEdit();
    const Typing fit = TypeTenCharacters(*preview, *ramp);
    const qint64 shapesMs = RedrawIn(*preview, QStringLiteral("Shapes"));
    const qint64 blocksMs = RedrawIn(*preview, QStringLiteral("Blocks"));
    const qint64 brailleMs = RedrawIn(*preview, QStringLiteral("Braille"));
    const qint64 rampMs = RedrawIn(*preview, QStringLiteral("Ramp"));
    preview->SetView(glyphcaster::PreviewWindow::View::Actual);
    WaitUntil([&] { return preview->settled(); });
    const Typing actual = TypeTenCharacters(*preview, *ramp);
    const std::vector<qint64> paints = PagePaints(preview->glyphView());

    std::printf(
        "fit_ms=%lld fit_type_stall_ms=%lld fit_type_last_ms=%lld actual_type_stall_ms=%lld "
        "actual_type_last_ms=%lld shapes_fit_ms=%lld blocks_fit_ms=%lld braille_fit_ms=%lld "
        "ramp_fit_ms=%lld scroll_median_ms=%.1f scroll_max_ms=%.1f\n",
        static_cast<long long>(fitMs), static_cast<long long>(fit.stall),
        static_cast<long long>(fit.last), static_cast<long long>(actual.stall),
        static_cast<long long>(actual.last), static_cast<long long>(shapesMs),
        static_cast<long long>(blocksMs), static_cast<long long>(brailleMs),
        static_cast<long long>(rampMs), paints[paints.size() / 2] / 1000.0, paints.back() / 1000.0);
    return 0;
}
