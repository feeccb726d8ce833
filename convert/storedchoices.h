#pragma once

// Every stored choice read as its type, in one place: the text each key holds, its value when
// absent, the values it may take, and what a text that is none of them counts as. The window's
// start-up reads the design's keys one step at a time (each a labelled statement); the window's
// Options menu, the preview and the command line's --from-settings read theirs here too.
#include <QRect>
#include <QString>
#include <optional>

#include "common/settingsstore.h"
#include "common/textwidth.h"
#include "convert/conversionoptions.h"

namespace glyphcaster {

// --- The design's keys ---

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
// Where results go for the two stored choices, as the window's start-up sets its buttons (the
// second wins): beside the pictures, the folder, or neither (a state the file can hold), which a
// run takes only with an output folder that exists, and then writes beside the pictures.
OutputChoice OutputChoiceOf(bool toFolder, bool besideSource);
// "Output Folder", or whenAbsent.
QString StoredOutputFolder(const SettingsStore& settings, const QString& whenAbsent = QString());

// --- The window's own keys beyond the design's (each read by nothing else) ---
// A stored value that is not understood counts as the key's default.

// "Text Width" (see TextWidth): "0" or nothing stored for the default, "pixels" for one
// character per pixel for every format, or a number of characters (one past kMaxTextWidth too,
// which a run refuses before it starts).
TextWidth StoredTextWidth(const SettingsStore& settings);
QString TextOf(const TextWidth& width);
void StoreTextWidth(SettingsStore& settings, const TextWidth& width);

// "Result Format": a format's word (formats.h); txt by default.
OutputFormat StoredFormat(const SettingsStore& settings);
void StoreFormat(SettingsStore& settings, OutputFormat format);
// "Collect Failures": True or False (the default).
bool StoredCollectFailures(const SettingsStore& settings);
void StoreCollectFailures(SettingsStore& settings, bool collect);
// "Keep Folders": True or False (the default).
bool StoredKeepFolders(const SettingsStore& settings);
void StoreKeepFolders(SettingsStore& settings, bool keep);
// "Symbols", "Dithering" and "Shape Set": a word of their tables (symbols.h); ramp, auto (the
// symbols' own: none for the ramp) and ascii by default. Each is stored by its writer here, as
// every key of the Options menu is: a word no table holds counts as the key's default.
Symbols StoredSymbols(const SettingsStore& settings);
Dither StoredDither(const SettingsStore& settings);
ShapeSet StoredShapeSet(const SettingsStore& settings);
void StoreSymbols(SettingsStore& settings, Symbols symbols);
void StoreDither(SettingsStore& settings, Dither dither);
void StoreShapeSet(SettingsStore& settings, ShapeSet set);
// "Brightness" and "Contrast" (whole numbers from -100 to 100, 0 by default), "Gamma" (a number
// from 0.2 to 5, 1 by default) and "Levels" ("BLACK:WHITE" or "auto", 0:255 by default), each
// read on its own: a value out of its range, or no number, counts as that key's default. The
// writer stores only the keys whose text differs from the value's, so the defaults stay
// unwritten until changed, and storing the defaults (Reset) takes any bad value out of the file.
Adjustments StoredAdjustments(const SettingsStore& settings);
void StoreAdjustments(SettingsStore& settings, const Adjustments& adjustments);
// The gamma as stored and shown: the shortest text that reads back as the same number.
QString GammaText(double gamma);
// The adjustments that differ from their defaults, in words ("brightness 30, gamma 1.234, auto
// levels"), for the places that say the art is adjusted; empty at the defaults.
QString AdjustmentsInWords(const Adjustments& adjustments);
// Every adjustment's key unwritten or holding its default's text: nothing for a reset to do.
bool AdjustmentKeysAtDefaults(const SettingsStore& settings);

// The preview window's: "Preview Geometry" (x,y,width,height; nothing when absent or malformed),
// "Preview View" ("Fit", the default, or "Actual"), "Preview Colour" (True by default),
// "Preview Background" (False by default).
std::optional<QRect> StoredPreviewGeometry(const SettingsStore& settings);
bool StoredPreviewActual(const SettingsStore& settings);
bool StoredPreviewColour(const SettingsStore& settings);
bool StoredPreviewBackground(const SettingsStore& settings);

// The choices of the window's Options menu, as stored.
struct OptionsMenuChoices {
    TextWidth width;
    OutputFormat format = OutputFormat::Text;
    bool collectFailures = false;
    bool keepFolders = false;
    Symbols symbols = Symbols::Ramp;
    Dither dither = Dither::Auto;
    ShapeSet shapeSet = ShapeSet::Ascii;
    Adjustments adjustments;
};
OptionsMenuChoices StoredOptionsMenuChoices(const SettingsStore& settings);

}  // namespace glyphcaster
