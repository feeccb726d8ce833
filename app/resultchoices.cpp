// The Options menu's result choices read from their keys and applied to a run's options.
#include "app/resultchoices.h"

#include "common/outcome.h"

namespace glyphcaster {

ResultChoices ReadResultChoices(const SettingsStore& settings) {
    ResultChoices choices;
    bool whole = false;
    // Only a whole number from 0 to kMaxTextWidth is taken. For example, " 80 " gives 80, while
    // "-5" or "wide" leaves the default 0.
    const int width = settings.GetSetting(SettingKey::TextWidth).trimmed().toInt(&whole);
    if (whole && width >= 0 && width <= kMaxTextWidth) choices.textWidth = width;
    choices.format = OutputFormatNamed(settings.GetSetting(SettingKey::ResultFormat).trimmed())
                         .value_or(OutputFormat::Text);
    const Outcome<bool> collect =
        Attempt([&] { return TextToTruth(settings.GetSetting(SettingKey::CollectFailures)); });
    choices.collectFailures = collect && collect.value();
    return choices;
}

void ApplyResultChoices(const ResultChoices& choices, ConversionOptions& options) {
    options.width = choices.textWidth;
    options.format = choices.format;
}

}  // namespace glyphcaster
