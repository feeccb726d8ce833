// bench-typing SETTINGS_FILE: ten characters typed into the ramp box 40 ms apart, as a quick
// typist does, through the real window whose settings live in SETTINGS_FILE (a large file shared
// with other programs' sections, say). Each character is stored the moment it is typed. Prints on
// one line:
//   stall_ms       the longest gap of a 10 ms timer on the GUI thread while typing
//   gui_cpu_ms     the CPU time of the GUI thread from the first key to 300 ms after the last
//   stored_ms      the time from the last key until the file holds the last text (at most the
//                  time one read of the file back takes after it)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <ctime>

#include "app/window/form1.h"
#include "bench/benchsupport.h"

namespace {

qint64 ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    const QString settingsPath = QString::fromLocal8Bit(argv[1]);
    BenchWindow bench(GLYPHCASTER_PROGRAM_DIR, settingsPath);
    bench.show();
    QTest::qWait(300);
    auto* ramp = Find<QComboBox>(bench.window, "Combo1")->lineEdit();
    ramp->setFocus();
    ramp->selectAll();
    const QString typed = QStringLiteral(".:-=+*#%@W");
    GuiStallWatch watch;
    QElapsedTimer sinceLastKey;
    const qint64 cpuBefore = ThreadCpuMs();
    watch.Start();
    for (int i = 0; i < typed.size(); ++i) {
        QTimer::singleShot(40 * i, ramp, [&, i] {
            QTest::keyClick(ramp, typed.at(i).toLatin1());
            if (i == typed.size() - 1) sinceLastKey.start();
        });
    }
    // The window's own work for the keys, then (not watched: reading a large file back costs the
    // benchmark itself) until the file holds the last text, as a fresh store reads it.
    while (!sinceLastKey.isValid() || sinceLastKey.elapsed() < 300) QTest::qWait(5);
    watch.Stop();
    const qint64 guiCpuMs = ThreadCpuMs() - cpuBefore;
    auto stored = [&] {
        glyphcaster::SettingsStore reader(settingsPath);
        return reader.GetSetting(glyphcaster::SettingKey::Ramp) == typed;
    };
    while (!stored() && sinceLastKey.elapsed() < 120'000) QTest::qWait(20);
    const qint64 storedMs = sinceLastKey.elapsed();
    std::printf("stall_ms=%lld gui_cpu_ms=%lld stored_ms=%lld\n",
                static_cast<long long>(watch.longestGap()), static_cast<long long>(guiCpuMs),
                static_cast<long long>(storedMs));
    return 0;
}
