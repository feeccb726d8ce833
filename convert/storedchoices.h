#pragma once

// The window's stored choices, read as typed values: one reader for the window's start-up (which
// reads them one step at a time) and the command line's --from-settings (which reads them all).
#include <QString>
#include <optional>

#include "common/settingsstore.h"
#include "convert/conversionoptions.h"

namespace glyphcaster {

// "Option": 1 (the default) is the whole picture, 2 half, 3 a quarter; nothing for any other text.
std::optional<Reduction> StoredReduction(const SettingsStore& settings);
// The size choice's number as the window's buttons count them: 1, 2 or 3.
int SizeChoiceOf(Reduction reduction);
// "Combo": the ramp box's text.
QString StoredRamp(const SettingsStore& settings);
// "Option4" and "Option5": whether results go into the output folder, and beside their pictures.
// Throw Failure for a text that is not a truth value, as TextToTruth does.
bool StoredToFolder(const SettingsStore& settings);
bool StoredBesideSource(const SettingsStore& settings);
// Where results go for the two stored choices: the folder only when it alone is chosen; neither
// (a state the file can hold) puts them beside their pictures, as the window's run does.
OutputChoice OutputChoiceOf(bool toFolder, bool besideSource);
// "Output Folder", or whenAbsent.
QString StoredOutputFolder(const SettingsStore& settings, const QString& whenAbsent = QString());

}  // namespace glyphcaster
