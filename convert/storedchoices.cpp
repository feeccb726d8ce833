// The window's stored choices read as typed values, for start-up and the command line alike.
#include "convert/storedchoices.h"

namespace glyphcaster {

std::optional<Reduction> StoredReduction(const SettingsStore& settings) {
    const QString size = settings.GetSetting(SettingKey::ImageSize);
    for (const Reduction reduction : {Reduction::None, Reduction::Half, Reduction::Quarter})
        if (size == QString::number(SizeChoiceOf(reduction))) return reduction;
    return std::nullopt;
}

int SizeChoiceOf(Reduction reduction) {
    switch (reduction) {
        case Reduction::Half:
            return 2;
        case Reduction::Quarter:
            return 3;
        case Reduction::None:
            break;
    }
    return 1;
}

QString StoredRamp(const SettingsStore& settings) {
    return settings.GetSetting(SettingKey::Ramp);
}

bool StoredToFolder(const SettingsStore& settings) {
    return TextToTruth(settings.GetSetting(SettingKey::SaveToFolder));
}

bool StoredBesideSource(const SettingsStore& settings) {
    return TextToTruth(settings.GetSetting(SettingKey::SaveBesideSource));
}

OutputChoice OutputChoiceOf(bool toFolder, bool besideSource) {
    return toFolder && !besideSource ? OutputChoice::Folder : OutputChoice::BesideSource;
}

QString StoredOutputFolder(const SettingsStore& settings, const QString& whenAbsent) {
    return settings.GetSetting(SettingKey::OutputFolder, whenAbsent);
}

}  // namespace glyphcaster
