// The run's options made from the window's choices, in one place.
#include "convert/runchoices.h"

#include "convert/formats.h"

namespace glyphcaster {

// Every choice is copied across as it stands except the text width, whose three kinds turn into a
// width and, for the default, a flag saying whether that width is only an upper bound.
ConversionOptions RunOptionsOf(const WindowChoices& choices) {
    ConversionOptions options;
    options.reduction = choices.reduction;
    options.ramp = choices.ramp;
    options.output = choices.output;
    options.outputFolder = choices.outputFolder;
    options.format = choices.menu.format;
    switch (choices.menu.width.kind) {
        case TextWidth::Kind::Columns:
            options.width = choices.menu.width.columns;
            break;
        case TextWidth::Kind::PerPixel:
            // A width of 0 is how per-pixel reaches the options: one character per pixel whatever
            // the format.
            options.width = 0;
            break;
        case TextWidth::Kind::Default:
            // The format's own default columns decide the case: a positive default, such as 100,
            // becomes an upper bound (widthAtMost true), so a narrower picture keeps its pixels; a
            // default of 0 leaves widthAtMost false and acts like per-pixel.
            options.width = FactsOf(options.format).defaultColumns;
            options.widthAtMost = options.width > 0;
            break;
    }
    options.keepFolders = choices.menu.keepFolders;
    options.symbols = choices.menu.symbols;
    options.dither = choices.menu.dither;
    options.shapeSet = choices.menu.shapeSet;
    options.adjustments = choices.menu.adjustments;
    return options;
}

WindowChoices StoredWindowChoices(const SettingsStore& settings, const QString& folderWhenAbsent) {
    WindowChoices choices;
    // StoredReduction gives nothing for any text other than "1", "2" or "3", and that counts as
    // the whole picture.
    choices.reduction = StoredReduction(settings).value_or(Reduction::None);
    choices.ramp = StoredRamp(settings);
    // StoredToFolder and StoredBesideSource throw Failure on a text that is no truth value, and
    // this function lets that through to its caller.
    choices.output = OutputChoiceOf(StoredToFolder(settings), StoredBesideSource(settings));
    choices.outputFolder = StoredOutputFolder(settings, folderWhenAbsent);
    choices.menu = StoredOptionsMenuChoices(settings);
    return choices;
}

}  // namespace glyphcaster
