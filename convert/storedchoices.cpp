// Every stored choice read as a typed value, for the window and the command line alike.
#include "convert/storedchoices.h"

#include <QLocale>
#include <QStringList>

#include "common/outcome.h"
#include "convert/formats.h"

namespace glyphcaster {

namespace {
// A truth value stored under key, or the key's default when the text is none.
bool StoredTruth(const SettingsStore& settings, SettingKey key) {
    // Attempt catches the Failure that TextToTruth throws for a text that is no truth value, so a
    // bad or empty entry falls back to the key's default text instead of reaching the caller;
    // StoredToFolder and StoredBesideSource do the opposite.
    const Outcome<bool> truth = Attempt([&] { return TextToTruth(settings.GetSetting(key)); });
    return truth ? truth.value() : TextToTruth(DefaultText(DefaultWhenAbsent(key)));
}

// Compared only after StoredWord has trimmed and lowered the stored text, so "Pixels" or " pixels
// " also mean one character per pixel.
constexpr char kPerPixel[] = "pixels";

// A word stored under key, as its table spells it: whoever edits the file by hand may write
// "Blocks" or "HTML", which means the same choice.
QString StoredWord(const SettingsStore& settings, SettingKey key) {
    // Trimming and lowering let hand-edited spellings such as " HTML" find the same table row as
    // "html".
    return settings.GetSetting(key).trimmed().toLower();
}

// A value of a table stored as its word under key; a text that is none of its words counts as
// the key's default (its one statement is the key's row in settingsstore.cpp).
template <typename Value>
Value StoredTableValue(const SettingsStore& settings, SettingKey key,
                       std::optional<Value> (*named)(QStringView)) {
    // The stored word is tried first; on a miss the key's default text is parsed instead. That
    // default must be one of the table's words, since value() on an empty optional throws
    // std::bad_optional_access.
    if (const std::optional<Value> value = named(StoredWord(settings, key))) return *value;
    return named(DefaultText(DefaultWhenAbsent(key))).value();
}

template <typename Value>
void StoreTableValue(SettingsStore& settings, SettingKey key, Value value) {
    // Writes the word from the value's own table row, the spelling the matching named() function
    // looks up when the key is read back.
    settings.SaveSetting(key, QLatin1String(FactsOf(value).word));
}
}  // namespace

std::optional<Reduction> StoredReduction(const SettingsStore& settings) {
    // Compared exactly, with no trimming: "2" gives Half, while " 2" or "two" give nothing.
    const QString size = settings.GetSetting(SettingKey::ImageSize);
    for (const Reduction reduction : {Reduction::None, Reduction::Half, Reduction::Quarter})
        if (size == QString::number(SizeChoiceOf(reduction))) return reduction;
    return std::nullopt;
}

int SizeChoiceOf(Reduction reduction) {
    return FactsOf(reduction).sizeChoice;
}

QString StoredRamp(const SettingsStore& settings) {
    return settings.GetSetting(SettingKey::Ramp);
}

bool StoredToFolder(const SettingsStore& settings) {
    // Unlike StoredTruth there is no fallback here: a text that is no truth value throws out of
    // this function.
    return TextToTruth(settings.GetSetting(SettingKey::SaveToFolder));
}

bool StoredBesideSource(const SettingsStore& settings) {
    return TextToTruth(settings.GetSetting(SettingKey::SaveBesideSource));
}

OutputChoice OutputChoiceOf(bool toFolder, bool besideSource) {
    // The beside-source choice is checked first, so it wins when both are true; both false gives
    // Neither.
    if (besideSource) return OutputChoice::BesideSource;
    return toFolder ? OutputChoice::Folder : OutputChoice::Neither;
}

QString StoredOutputFolder(const SettingsStore& settings, const QString& whenAbsent) {
    // whenAbsent is used only when the key is missing, not when it is stored empty.
    return settings.GetSetting(SettingKey::OutputFolder, whenAbsent);
}

TextWidth StoredTextWidth(const SettingsStore& settings) {
    const QString text = StoredWord(settings, SettingKey::TextWidth);
    // "pixels" is checked before the number parse, because toInt would reject it anyway and the
    // text would fall through to the default.
    if (text == QLatin1String(kPerPixel)) return {TextWidth::Kind::PerPixel, 0};
    bool whole = false;
    const int columns = text.toInt(&whole);
    // A width past the limit is kept, to be refused where it is used, never taken for another.
    if (whole && columns >= 1) return {TextWidth::Kind::Columns, columns};
    // Anything else falls to the default: "0", "-3", "abc" or an empty text; "120" instead gives
    // 120 columns.
    return {};
}

QString TextOf(const TextWidth& width) {
    switch (width.kind) {
        case TextWidth::Kind::PerPixel:
            return QLatin1String(kPerPixel);
        case TextWidth::Kind::Columns:
            return QString::number(width.columns);
        case TextWidth::Kind::Default:
            break;
    }
    // Default is written as "0", which StoredTextWidth reads back as the default again, so the
    // value survives being stored and read.
    return QStringLiteral("0");
}

OutputFormat StoredFormat(const SettingsStore& settings) {
    return StoredTableValue(settings, SettingKey::ResultFormat, FormatNamed);
}

bool StoredCollectFailures(const SettingsStore& settings) {
    return StoredTruth(settings, SettingKey::CollectFailures);
}

bool StoredKeepFolders(const SettingsStore& settings) {
    return StoredTruth(settings, SettingKey::KeepFolders);
}

Symbols StoredSymbols(const SettingsStore& settings) {
    return StoredTableValue(settings, SettingKey::Symbols, SymbolsNamed);
}

Dither StoredDither(const SettingsStore& settings) {
    return StoredTableValue(settings, SettingKey::Dithering, DitherNamed);
}

ShapeSet StoredShapeSet(const SettingsStore& settings) {
    return StoredTableValue(settings, SettingKey::ShapeSet, ShapeSetNamed);
}

void StoreFormat(SettingsStore& settings, OutputFormat format) {
    StoreTableValue(settings, SettingKey::ResultFormat, format);
}

void StoreSymbols(SettingsStore& settings, Symbols symbols) {
    StoreTableValue(settings, SettingKey::Symbols, symbols);
}

void StoreDither(SettingsStore& settings, Dither dither) {
    StoreTableValue(settings, SettingKey::Dithering, dither);
}

void StoreShapeSet(SettingsStore& settings, ShapeSet set) {
    StoreTableValue(settings, SettingKey::ShapeSet, set);
}

void StoreTextWidth(SettingsStore& settings, const TextWidth& width) {
    settings.SaveSetting(SettingKey::TextWidth, TextOf(width));
}

void StoreCollectFailures(SettingsStore& settings, bool collect) {
    settings.SaveSetting(SettingKey::CollectFailures, TruthText(collect));
}

void StoreKeepFolders(SettingsStore& settings, bool keep) {
    settings.SaveSetting(SettingKey::KeepFolders, TruthText(keep));
}

Adjustments StoredAdjustments(const SettingsStore& settings) {
    Adjustments adjustments;
    // Each key is parsed on its own: a brightness of 500 keeps only the brightness at its default,
    // while a valid contrast in the same file is still used.
    adjustments.brightness = WholeNumberNamed(settings.GetSetting(SettingKey::Brightness),
                                              kLeastBrightness, kMostBrightness)
                                 .value_or(adjustments.brightness);
    adjustments.contrast =
        WholeNumberNamed(settings.GetSetting(SettingKey::Contrast), kLeastContrast, kMostContrast)
            .value_or(adjustments.contrast);
    adjustments.gamma =
        GammaNamed(settings.GetSetting(SettingKey::Gamma)).value_or(adjustments.gamma);
    // Black, white and automatic levels all come from the one Levels key, so an unreadable Levels
    // text leaves all three at their defaults.
    if (const std::optional<LevelsChoice> levels =
            LevelsNamed(settings.GetSetting(SettingKey::Levels))) {
        adjustments.autoLevels = levels->automatic;
        adjustments.black = levels->black;
        adjustments.white = levels->white;
    }
    return adjustments;
}

namespace {
// A key is written when its text in the file is not the value's: a value that reads as the same
// adjustment but is no value of the key (a word, a number out of range) is replaced too, while a
// key never written stays unwritten at its default.
void StoreText(SettingsStore& settings, SettingKey key, const QString& text) {
    const std::optional<QString> stored = settings.StoredValue(key);
    // Example: a key never written whose new text equals its default stays unwritten; a key
    // holding "abc" or "+5" is rewritten whenever the new text differs, even if it reads as the
    // same value.
    if (stored ? *stored != text : text != DefaultText(DefaultWhenAbsent(key)))
        settings.SaveSetting(key, text);
}
}  // namespace

QString GammaText(double gamma) {
    // FloatingPointShortest writes 1.234 as "1.234" and 1 as "1", with no trailing zeros, and the
    // text reads back as the same double.
    return QString::number(gamma, 'g', QLocale::FloatingPointShortest);
}

QString AdjustmentsInWords(const Adjustments& adjustments) {
    const Adjustments defaults;
    QStringList words;
    if (adjustments.brightness != defaults.brightness)
        words << QStringLiteral("brightness %1").arg(adjustments.brightness);
    if (adjustments.contrast != defaults.contrast)
        words << QStringLiteral("contrast %1").arg(adjustments.contrast);
    if (adjustments.gamma != defaults.gamma)
        words << QStringLiteral("gamma ") + GammaText(adjustments.gamma);
    // Automatic levels hide black and white; otherwise levels appear only when black or white
    // differ. Example: brightness 30 and gamma 1.234 give "brightness 30, gamma 1.234".
    if (adjustments.autoLevels)
        words << QStringLiteral("auto levels");
    else if (adjustments.black != defaults.black || adjustments.white != defaults.white)
        words << QStringLiteral("levels ") + LevelsText(adjustments);
    return words.join(QStringLiteral(", "));
}

bool AdjustmentKeysAtDefaults(const SettingsStore& settings) {
    for (const SettingKey key :
         {SettingKey::Brightness, SettingKey::Contrast, SettingKey::Gamma, SettingKey::Levels}) {
        const std::optional<QString> stored = settings.StoredValue(key);
        // A key with no stored value counts as at its default; a stored text counts only if it
        // matches the default's text exactly.
        if (stored && *stored != DefaultText(DefaultWhenAbsent(key))) return false;
    }
    return true;
}

void StoreAdjustments(SettingsStore& settings, const Adjustments& adjustments) {
    StoreText(settings, SettingKey::Brightness, QString::number(adjustments.brightness));
    StoreText(settings, SettingKey::Contrast, QString::number(adjustments.contrast));
    StoreText(settings, SettingKey::Gamma, GammaText(adjustments.gamma));
    StoreText(settings, SettingKey::Levels, LevelsText(adjustments));
}

std::optional<QRect> StoredPreviewGeometry(const SettingsStore& settings) {
    const QStringList place =
        settings.GetSetting(SettingKey::PreviewGeometry).split(u',', Qt::SkipEmptyParts);
    if (place.size() != 4) return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool whole = false;
        numbers[i] = place[i].trimmed().toInt(&whole);
        if (!whole) return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

bool StoredPreviewActual(const SettingsStore& settings) {
    // Only "actual", in any case and with surrounding spaces, selects actual size; any other text,
    // including none, means fit.
    return StoredWord(settings, SettingKey::PreviewView) == QLatin1String("actual");
}

bool StoredPreviewColour(const SettingsStore& settings) {
    return StoredTruth(settings, SettingKey::PreviewColour);
}

bool StoredPreviewBackground(const SettingsStore& settings) {
    return StoredTruth(settings, SettingKey::PreviewBackground);
}

OptionsMenuChoices StoredOptionsMenuChoices(const SettingsStore& settings) {
    // look stays alive until every read in the return statement below has finished.
    const SettingsStore::OneLook look(settings);
    // The braced values must follow the field order of OptionsMenuChoices: width, format,
    // collectFailures, keepFolders, symbols, dither, shapeSet, adjustments.
    return {StoredTextWidth(settings),       StoredFormat(settings),
            StoredCollectFailures(settings), StoredKeepFolders(settings),
            StoredSymbols(settings),         StoredDither(settings),
            StoredShapeSet(settings),        StoredAdjustments(settings)};
}

}  // namespace glyphcaster
