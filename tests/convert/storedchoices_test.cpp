#include "convert/storedchoices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace glyphcaster {
namespace {

// The stored Text Width as the window, its preview and --from-settings read it: a number of
// characters from 1 on, "pixels" (in any letter case), or the default for anything else. A
// number past the widest made (5000) is kept as it is, for the run to refuse before it starts:
// taken for the default it would change the results without a word. What is stored for a choice
// reads back as that choice.
TEST(StoredChoices, TheTextWidthTakesAnyNumberOfCharactersAndPixels) {
    using Kind = TextWidth::Kind;
    const struct {
        const char* stored;
        TextWidth read;
    } rows[] = {
        {"", TextWidth{}},
        {"0", TextWidth{}},
        {"pixels", TextWidth{Kind::PerPixel, 0}},
        {"1", TextWidth{Kind::Columns, 1}},
        {" 40 ", TextWidth{Kind::Columns, 40}},
        {"5000", TextWidth{Kind::Columns, 5'000}},
        {"100000", TextWidth{Kind::Columns, 100'000}},
        {"99999999999", TextWidth{}},
        {"-40", TextWidth{}},
        {"4e4", TextWidth{}},
        {"40.5", TextWidth{}},
        {"Pixels", TextWidth{Kind::PerPixel, 0}},
        {"pixel", TextWidth{}},
    };
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    for (const auto& row : rows) {
        settings.SaveSetting(SettingKey::TextWidth, QString::fromLatin1(row.stored));
        const TextWidth read = StoredTextWidth(settings);
        EXPECT_EQ(read, row.read) << '"' << row.stored << '"';
        settings.SaveSetting(SettingKey::TextWidth, TextOf(read));
        EXPECT_EQ(StoredTextWidth(settings), read) << '"' << row.stored << "\" stored again";
    }
}

// Symbols, Dithering and Shape Set take their tables' words (in any letter case, blanks around
// them allowed: a hand edit writes "Blocks") and read anything else as their defaults, the original
// rule's: ramp, auto (none for the ramp), ascii. Each writer stores what its reader reads back.
TEST(StoredChoices, TheDrawingKeysTakeTheirWordsAndNothingElse) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    EXPECT_EQ(StoredSymbols(settings), Symbols::Ramp) << "absent";
    EXPECT_EQ(StoredDither(settings), Dither::Auto) << "absent";
    EXPECT_EQ(StoredShapeSet(settings), ShapeSet::Ascii) << "absent";
    const struct {
        const char* stored;
        Symbols symbols;
        Dither dither;
        ShapeSet set;
    } rows[] = {
        {"braille", Symbols::Braille, Dither::Auto, ShapeSet::Ascii},
        {" shapes ", Symbols::Shapes, Dither::Auto, ShapeSet::Ascii},
        {"ordered", Symbols::Ramp, Dither::Ordered, ShapeSet::Ascii},
        {"diffusion", Symbols::Ramp, Dither::Diffusion, ShapeSet::Ascii},
        {"ramp", Symbols::Ramp, Dither::Auto, ShapeSet::Ramp},
        {"Braille", Symbols::Braille, Dither::Auto, ShapeSet::Ascii},
        {"DIFFUSION ", Symbols::Ramp, Dither::Diffusion, ShapeSet::Ascii},
        {"brail", Symbols::Ramp, Dither::Auto, ShapeSet::Ascii},
        {"", Symbols::Ramp, Dither::Auto, ShapeSet::Ascii},
        {"blocks,braille", Symbols::Ramp, Dither::Auto, ShapeSet::Ascii},
    };
    for (const auto& row : rows) {
        for (const SettingKey key :
             {SettingKey::Symbols, SettingKey::Dithering, SettingKey::ShapeSet})
            settings.SaveSetting(key, QString::fromLatin1(row.stored));
        EXPECT_EQ(StoredSymbols(settings), row.symbols) << '"' << row.stored << '"';
        EXPECT_EQ(StoredDither(settings), row.dither) << '"' << row.stored << '"';
        EXPECT_EQ(StoredShapeSet(settings), row.set) << '"' << row.stored << '"';
    }
    for (const Symbols symbols : AllSymbols()) {
        StoreSymbols(settings, symbols);
        EXPECT_EQ(StoredSymbols(settings), symbols);
    }
    for (const Dither dither : AllDithers()) {
        StoreDither(settings, dither);
        EXPECT_EQ(StoredDither(settings), dither);
    }
    for (const ShapeSet set : AllShapeSets()) {
        StoreShapeSet(settings, set);
        EXPECT_EQ(StoredShapeSet(settings), set);
    }
}

// A stored truth value that is none (a hand edit, a damaged file) reads as its key's default, as
// an absent one does: for Preview Colour that is true, so a garbled value never turns the preview
// grey. A truth value reads as itself, in any letter case.
TEST(StoredChoices, TruthValuesReadAnythingElseAsTheirKeysDefault) {
    const struct {
        SettingKey key;
        bool (*read)(const SettingsStore&);
        bool byDefault;
    } keys[] = {
        {SettingKey::PreviewColour, StoredPreviewColour, true},
        {SettingKey::PreviewBackground, StoredPreviewBackground, false},
        {SettingKey::CollectFailures, StoredCollectFailures, false},
        {SettingKey::KeepFolders, StoredKeepFolders, false},
    };
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    for (const auto& key : keys) {
        EXPECT_EQ(key.read(settings), key.byDefault) << "absent";
        for (const char* garbled : {"yes", "", "Tru", "nan"}) {
            settings.SaveSetting(key.key, QString::fromLatin1(garbled));
            EXPECT_EQ(key.read(settings), key.byDefault) << '"' << garbled << '"';
        }
        const QString other = key.byDefault ? QStringLiteral("false") : QStringLiteral("TRUE");
        settings.SaveSetting(key.key, other);
        EXPECT_EQ(key.read(settings), !key.byDefault) << other.toStdString();
    }
}

// The other words stored by the window are read in any letter case too, as a hand edit writes them.
TEST(StoredChoices, ResultFormatAndPreviewViewTakeTheirWordsInAnyCase) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    const struct {
        const char* stored;
        OutputFormat format;
        bool actual;
    } rows[] = {
        {"HTML", OutputFormat::Html, false},  {"Ansi", OutputFormat::Ansi, false},
        {"actual", OutputFormat::Text, true}, {"ACTUAL ", OutputFormat::Text, true},
        {"Fit", OutputFormat::Text, false},
    };
    for (const auto& row : rows) {
        settings.SaveSetting(SettingKey::ResultFormat, QString::fromLatin1(row.stored));
        settings.SaveSetting(SettingKey::PreviewView, QString::fromLatin1(row.stored));
        EXPECT_EQ(StoredFormat(settings), row.format) << '"' << row.stored << '"';
        EXPECT_EQ(StoredPreviewActual(settings), row.actual) << '"' << row.stored << '"';
    }
}

// The adjustments' keys, each read on its own: a value out of its range, no number or NaN counts
// as that key's default (never a refusal to start), the others' values are kept. Nothing is
// written until an adjustment changes, and then only its own key.
TEST(StoredChoices, AdjustmentsTakeValuesInTheirRangesAndReadAnythingElseAsTheDefault) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    EXPECT_TRUE(StoredAdjustments(settings).IsDefault()) << "absent";
    const struct {
        const char *brightness, *contrast, *gamma, *levels;
        int readBrightness, readContrast;
        double readGamma;
        const char* readLevels;
    } rows[] = {
        {"40", "-25", "1.5", "20:230", 40, -25, 1.5, "20:230"},
        {" -100 ", "100", "0.2", "auto", -100, 100, 0.2, "auto"},
        {"100", "-100", "5", "AUTO", 100, -100, 5.0, "auto"},
        {"254:255", "0", "1", "254:255", 0, 0, 1.0, "254:255"},
        {"101", "-101", "5.5", "200:100", 0, 0, 1.0, "0:255"},
        {"12.5", "x", "nan", "100:100", 0, 0, 1.0, "0:255"},
        {"", "", "0.19", "0:256", 0, 0, 1.0, "0:255"},
        {"99999999999", "1e2", "inf", "-1:20", 0, 0, 1.0, "0:255"},
        {"7", "", "", "auto:255", 7, 0, 1.0, "0:255"},
    };
    for (const auto& row : rows) {
        settings.SaveSetting(SettingKey::Brightness, QString::fromLatin1(row.brightness));
        settings.SaveSetting(SettingKey::Contrast, QString::fromLatin1(row.contrast));
        settings.SaveSetting(SettingKey::Gamma, QString::fromLatin1(row.gamma));
        settings.SaveSetting(SettingKey::Levels, QString::fromLatin1(row.levels));
        const Adjustments read = StoredAdjustments(settings);
        EXPECT_EQ(read.brightness, row.readBrightness) << '"' << row.brightness << '"';
        EXPECT_EQ(read.contrast, row.readContrast) << '"' << row.contrast << '"';
        EXPECT_EQ(read.gamma, row.readGamma) << '"' << row.gamma << '"';
        EXPECT_EQ(LevelsText(read), QLatin1String(row.readLevels)) << '"' << row.levels << '"';
        EXPECT_EQ(StoredOptionsMenuChoices(settings).adjustments, read);
    }

    SettingsStore fresh(dir.filePath("fresh.ini"));
    StoreAdjustments(fresh, Adjustments());
    for (const SettingKey key :
         {SettingKey::Brightness, SettingKey::Contrast, SettingKey::Gamma, SettingKey::Levels})
        EXPECT_FALSE(fresh.StoredValue(key).has_value()) << "the defaults are not written";
    Adjustments adjusted;
    adjusted.gamma = 1.25;
    adjusted.black = 10;
    StoreAdjustments(fresh, adjusted);
    EXPECT_EQ(fresh.StoredValue(SettingKey::Gamma), QStringLiteral("1.25"));
    EXPECT_EQ(fresh.StoredValue(SettingKey::Levels), QStringLiteral("10:255"));
    EXPECT_FALSE(fresh.StoredValue(SettingKey::Brightness).has_value());
    EXPECT_EQ(StoredAdjustments(fresh), adjusted);
    adjusted.autoLevels = true;
    adjusted.black = 0;
    StoreAdjustments(fresh, adjusted);
    EXPECT_EQ(fresh.StoredValue(SettingKey::Levels), QStringLiteral("auto"));
}

}  // namespace
}  // namespace glyphcaster
