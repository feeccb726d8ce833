#include "convert/storedchoices.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace glyphcaster {
namespace {

// The stored Text Width as the window, its preview and --from-settings read it: a number of
// characters from 1 to the documented 100000, "pixels", or the default for anything else (a
// value another version or a hand edit left must never make a run fail or explode in size).
// What is stored for a choice reads back as that choice.
TEST(StoredChoices, TheTextWidthTakesItsWholeRangeAndNothingPast) {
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
        {"100000", TextWidth{Kind::Columns, 100'000}},
        {"100001", TextWidth{}},
        {"-40", TextWidth{}},
        {"4e4", TextWidth{}},
        {"40.5", TextWidth{}},
        {"Pixels", TextWidth{}},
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

}  // namespace
}  // namespace glyphcaster
