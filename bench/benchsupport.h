#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <stdexcept>

#include "app/window/form1.h"
#include "app/window/mainwindow.h"
#include "common/dialogs.h"

// Dialogs for benchmark runs: every box is answered OK at once and its text kept; prompts and
// pickers are cancelled.
class BenchDialogs : public glyphcaster::Dialogs {
public:
    QStringList messages;
    glyphcaster::MessageAnswer ShowMessage(const glyphcaster::MessageRequest& request) override {
        messages << request.text;
        return glyphcaster::MessageAnswer::Ok;
    }
    void SetApplicationTitle(const QString&) override {}
    QString AskText(const QString&, const QString&, const QString&) override { return {}; }
    QStringList ChooseFiles(const glyphcaster::OpenFilesRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<glyphcaster::TextWidth> AskTextWidth(const glyphcaster::TextWidth&,
                                                       int) override {
        return std::nullopt;
    }
};

// A control of the window, found by its name.
template <typename Control = QWidget>
Control* Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QLatin1String(name));
    if (!control) throw std::logic_error(name);
    return control;
}

// The real window, with dialogs that answer at once and a settings file of the benchmark's own,
// so that no run touches the user's settings: a fresh one, or the one at settingsPath, kept from
// run to run as a user's is from start to start.
struct BenchWindow {
    explicit BenchWindow(const QString& programFolder = {}, const QString& settingsPath = {})
        : settings(settingsPath.isEmpty() ? settingsFolder.filePath(QStringLiteral("Corvane.ini"))
                                          : settingsPath),
          main(dialogs, settings, glyphcaster::Form1Options(programFolder)),
          window(main.form()) {}
    void show() { main.show(); }

    BenchDialogs dialogs;
    QTemporaryDir settingsFolder;
    glyphcaster::SettingsStore settings;
    glyphcaster::MainWindow main;  // as the program shows it: the menu bar above the client area
    glyphcaster::Form1& window;
};

// Watches the GUI thread while a measured piece of work runs: a 10 ms timer records the longest
// gap between its ticks, and a clock the time since the start.
class GuiStallWatch {
public:
    GuiStallWatch() {
        ticker_.setInterval(10);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longestGap_ = qMax(longestGap_, sinceTick_.restart()); });
    }
    void Start() {
        ticker_.start();
        sinceTick_.start();
        clock_.start();
    }
    void Stop() { ticker_.stop(); }
    qint64 elapsed() const { return clock_.elapsed(); }
    qint64 longestGap() const { return longestGap_; }

private:
    QTimer ticker_;
    QElapsedTimer clock_, sinceTick_;
    qint64 longestGap_ = 0;
};
