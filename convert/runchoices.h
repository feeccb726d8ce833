#pragma once

#include <QString>

#include "common/settingsstore.h"
#include "convert/conversionoptions.h"
#include "convert/storedchoices.h"

// The one place a run's choices are put together from the window's: the window's run, its
// preview and its entry's menu (from the controls as they stand and the Options menu as stored),
// and the command line's --from-settings (from everything as stored) all take them from here.
namespace glyphcaster {

// What the window's controls and Options menu say.
struct WindowChoices {
    Reduction reduction = Reduction::None;
    QString ramp;
    OutputChoice output = OutputChoice::Folder;
    QString outputFolder;
    OptionsMenuChoices menu;
};

// The run's options for the window's choices. Text Width at its default keeps one character per
// pixel for text (the design's result) and takes each other format's own width, at most (a
// narrower picture keeps its pixels); N columns is exactly N, as the command line's -w N.
ConversionOptions RunOptionsOf(const WindowChoices& choices);

// The window's choices as stored: its controls' keys read as its start-up reads them (a value
// that is no truth value throws Failure, as there; no output folder stored is folderWhenAbsent,
// the desktop folder the window fills its box with), and its Options menu's.
WindowChoices StoredWindowChoices(const SettingsStore& settings, const QString& folderWhenAbsent);

}  // namespace glyphcaster
