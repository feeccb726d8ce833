#include "convert/resultwriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/testfiles.h"

namespace glyphcaster {
namespace {

using testing::EntriesOf;
using testing::ReadFileBytes;

BytesInPieces Bytes(const QByteArray& bytes) {
    return [bytes](const ByteSink& sink) { sink(bytes.constData(), bytes.size()); };
}

// Files of the folder this process holds that have no name yet: results written ahead.
int UnnamedFilesIn(const QString& folder) {
    int held = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(folder + QStringLiteral("/#"))) ++held;
    return held;
}

// What was written ahead for a picture is put in place in its turn only when the turn's choices
// are the very ones it was written with (the ramp too: it changes every byte) and its folder is
// the same; else it is given up, leaving nothing, and the turn's own result is written. The
// written-ahead file and the turn's bytes differ, so the file shows which one was placed.
TEST(ResultWriter, AFileWrittenAheadIsPlacedOnlyUnderTheVeryChoicesOfItsTurn) {
    QTemporaryDir out, other;
    ConversionOptions choices;
    choices.ramp = QStringLiteral(" .:#");
    choices.outputFolder = out.path();
    const ResultPlace first{out.path(), {}, QStringLiteral("pic.txt")};
    const struct {
        const char* change;
        std::function<void(ConversionOptions&)> choicesOfTurn;
        ResultPlace placeOfTurn;
        bool dropped;  // the picture drawn again before its turn
        QByteArray placed;
    } rows[] = {
        {"nothing", {}, first, false, "ahead"},
        {"the name only", {}, {out.path(), {}, QStringLiteral("pic (2).txt")}, false, "ahead"},
        {"the ramp", [](ConversionOptions& o) { o.ramp = QStringLiteral(" #"); }, first, false,
         "turn"},
        {"the folder",
         [&](ConversionOptions& o) { o.outputFolder = other.path(); },
         {other.path(), {}, QStringLiteral("pic.txt")},
         false,
         "turn"},
        {"drawn again", {}, first, true, "turn"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        ResultWriter writer({}, 2);
        writer.BeginRun();
        ASSERT_TRUE(writer.writesAhead());
        writer.WriteAhead(2, choices, first, Bytes("ahead"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return UnnamedFilesIn(out.path()) == 1; }, 5000));
        if (row.dropped) writer.DropAhead(2);
        ConversionOptions turnChoices = choices;
        if (row.choicesOfTurn) row.choicesOfTurn(turnChoices);
        std::optional<Outcome<void>> written;
        writer.Write(
            2, turnChoices, row.placeOfTurn, Bytes("turn"), [] { return true; }, [] {},
            [&](const Outcome<void>& outcome) { written = outcome; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return written.has_value(); }, 5000));
        EXPECT_TRUE(bool(*written));
        EXPECT_EQ(ReadFileBytes(row.placeOfTurn.path()), row.placed);
        EXPECT_EQ(EntriesOf(out.path()).size() + EntriesOf(other.path()).size(), 1u);
        EXPECT_EQ(UnnamedFilesIn(out.path()), 0) << "the file written ahead is still held";
        QDir(out.path()).removeRecursively();
        QDir(other.path()).removeRecursively();
        QDir().mkpath(out.path());
        QDir().mkpath(other.path());
    }
}

}  // namespace
}  // namespace glyphcaster
