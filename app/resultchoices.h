#pragma once

#include "common/settingsstore.h"
#include "convert/conversionoptions.h"

// The window's result choices beyond the design's controls, made in its Options menu and stored
// under keys of their own. At their defaults a run writes what the design's controls alone give.
namespace glyphcaster {

struct ResultChoices {
    // 0: one character per pixel; N: results N characters wide.
    int textWidth = 0;
    OutputFormat format = OutputFormat::Text;
    // One report box per failure, or one list of every failure at the end of the run.
    bool collectFailures = false;
};

// The widest result the window and the command line make.
inline constexpr int kMaxTextWidth = 100'000;

// A stored value that is not understood counts as the default.
ResultChoices ReadResultChoices(const SettingsStore& settings);

// The choices applied to what the controls say: a width scales the picture (after the chosen
// reduction) smoothly to that many columns, with rows from cells twice as tall as wide, as the
// command line's -w does with its default cell ratio.
void ApplyResultChoices(const ResultChoices& choices, ConversionOptions& options);

}  // namespace glyphcaster
