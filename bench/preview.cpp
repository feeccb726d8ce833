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
//   fit_slide_stall_ms, fit_slide_last_ms, actual_slide_stall_ms, actual_slide_last_ms
//                Options > Adjust Picture's brightness slider moved ten steps 40 ms apart, in
//                each view: the longest gap of a 10 ms timer on the GUI thread, and the time
//                from the last step until the preview shows the art of the last brightness
//   scroll_median_ms, scroll_max_ms
//                the Actual view scrolled down a page at a time, 30 times: each page's painting
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/preview/glyphview.h"
#include "app/preview/previewwindow.h"
#include "app/window/adjustpicture.h"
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

// Options > Adjust Picture opened from the window's menu, as a user opens it.
glyphcaster::AdjustPictureDialog& OpenAdjustPicture(BenchWindow& bench) {
    for (QAction* menu : bench.main.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text().remove(u'&').startsWith(QStringLiteral("Adjust Picture")))
                item->trigger();
    auto* dialog = bench.main.findChild<glyphcaster::AdjustPictureDialog*>();
    if (!dialog) throw std::runtime_error("no Adjust Picture");
    return *dialog;
}

// Moves the brightness slider ten steps 40 ms apart, as a drag does, then waits for the last
// brightness's art.
Typing SlideTenSteps(glyphcaster::PreviewWindow& preview,
                     glyphcaster::AdjustPictureDialog& adjust) {
    QSlider* slider = nullptr;
    for (QSlider* control : adjust.findChildren<QSlider*>())
        if (control->accessibleName() == QStringLiteral("Brightness")) slider = control;
    if (!slider) throw std::runtime_error("no brightness slider");
    const int start = slider->value() > 0 ? -50 : 0;
    slider->setValue(start);
    WaitUntil([&] { return preview.settled(); });
    GuiStallWatch watch;
    QElapsedTimer sinceLastStep;
    qint64 lastShown = -1;
    auto shown = QObject::connect(&preview, &glyphcaster::PreviewWindow::shown, [&] {
        if (sinceLastStep.isValid()) lastShown = sinceLastStep.elapsed();
    });
    watch.Start();
    for (int i = 1; i <= 10; ++i) {
        QTimer::singleShot(40 * i, slider, [&, i] {
            slider->setValue(start + 5 * i);
            if (i == 10) sinceLastStep.start();
        });
    }
    WaitUntil([&] { return sinceLastStep.isValid() && preview.settled() && lastShown >= 0; });
    watch.Stop();
    QObject::disconnect(shown);
    slider->setValue(0);  // what follows is measured without adjustments
    WaitUntil([&] { return preview.settled(); });
    return {watch.longestGap(), lastShown};
}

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
    glyphcaster::AdjustPictureDialog& adjust = OpenAdjustPicture(bench);
    const Typing fitSlide = SlideTenSteps(*preview, adjust);
    preview->SetView(glyphcaster::PreviewWindow::View::Actual);
    WaitUntil([&] { return preview->settled(); });
    const Typing actualSlide = SlideTenSteps(*preview, adjust);
    adjust.close();
    const Typing actual = TypeTenCharacters(*preview, *ramp);
    const std::vector<qint64> paints = PagePaints(preview->glyphView());

    std::printf(
        "fit_ms=%lld fit_type_stall_ms=%lld fit_type_last_ms=%lld actual_type_stall_ms=%lld "
        "actual_type_last_ms=%lld shapes_fit_ms=%lld blocks_fit_ms=%lld braille_fit_ms=%lld "
        "ramp_fit_ms=%lld fit_slide_stall_ms=%lld fit_slide_last_ms=%lld "
        "actual_slide_stall_ms=%lld actual_slide_last_ms=%lld scroll_median_ms=%.1f "
        "scroll_max_ms=%.1f\n",
        static_cast<long long>(fitMs), static_cast<long long>(fit.stall),
        static_cast<long long>(fit.last), static_cast<long long>(actual.stall),
        static_cast<long long>(actual.last), static_cast<long long>(shapesMs),
        static_cast<long long>(blocksMs), static_cast<long long>(brailleMs),
        static_cast<long long>(rampMs), static_cast<long long>(fitSlide.stall),
        static_cast<long long>(fitSlide.last), static_cast<long long>(actualSlide.stall),
        static_cast<long long>(actualSlide.last), paints[paints.size() / 2] / 1000.0,
        paints.back() / 1000.0);
    return 0;
}
