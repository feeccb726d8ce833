#pragma once

#include <QMainWindow>

#include "app/window/form1.h"

class QActionGroup;

namespace glyphcaster {

struct OptionsMenuChoices;

// The program's window: the design's client area (Form1, unchanged: every control in its place,
// the same tab order) under a menu bar in the desktop's conventions. The window is as tall as
// the client area and the menu bar. The menus call the same commands as the buttons, and hold
// the choices beyond the client area (the Options menu), stored under keys of their own.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options);

    Form1& form() { return *form_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFileMenu();
    void BuildConvertMenu();
    void BuildOptionsMenu();
    void BuildDrawingMenus(QMenu* options);
    void BuildHelpMenu();
    void ChooseTextWidth();
    void AdjustPicture();
    void ResetAdjustments();
    void ChooseFormat(OutputFormat format);
    void ShowOptionsAsStored();
    void ShowWhetherDitheringApplies(const OptionsMenuChoices& choices);
    void ShowKeyboardShortcuts();
    void ShowAbout();

    Dialogs& dialogs_;
    SettingsStore& settings_;
    Form1* form_;  // the central widget, a child of the window
    QActionGroup* formats_ = nullptr;
    QAction* textWidth_ = nullptr;
    QAction* adjust_ = nullptr;
    QAction* resetAdjustments_ = nullptr;
    QAction* collectFailures_ = nullptr;
    QAction* keepFolders_ = nullptr;
    QActionGroup* symbols_ = nullptr;
    QActionGroup* dithers_ = nullptr;
    QMenu* dithering_ = nullptr;
    QAction* shapesFromRamp_ = nullptr;
    class AdjustPictureDialog* adjustPicture_ = nullptr;  // made when first asked for
    class RunNotice* notice_ = nullptr;
    QString runFolder_;    // the folder the run writes to, as it last did
    QString runAdjusted_;  // the tones the run adjusted, in words, as it began
};

}  // namespace glyphcaster
