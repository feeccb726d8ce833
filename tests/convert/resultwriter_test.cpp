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
using testing::UnnamedFilesIn;

BytesInPieces Bytes(const QByteArray& bytes) {
    return [bytes](const ByteSink& sink) { sink(bytes.constData(), bytes.size()); };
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
    const ResultPlace first{out.path(), {}, QStringLiteral("pic.txt"), {}};
    const struct {
        const char* change;
        std::function<void(ConversionOptions&)> choicesOfTurn;
        ResultPlace placeOfTurn;
        bool dropped;  // the picture drawn again before its turn
        QByteArray placed;
    } rows[] = {
        {"nothing", {}, first, false, "ahead"},
        {"the name only", {}, {out.path(), {}, QStringLiteral("pic (2).txt"), {}}, false, "ahead"},
        {"the ramp", [](ConversionOptions& o) { o.ramp = QStringLiteral(" #"); }, first, false,
         "turn"},
        {"the folder",
         [&](ConversionOptions& o) { o.outputFolder = other.path(); },
         {other.path(), {}, QStringLiteral("pic.txt"), {}},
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

// A group is put in place when it holds as many results, or as many bytes, as its bounds allow, or
// when asked; until then its results have no name. Each result's placed() comes in list order.
TEST(ResultWriter, AGroupIsPutInPlaceAtItsBounds) {
    QTemporaryDir out;
    ConversionOptions choices;
    choices.outputFolder = out.path();
    const int never = 3'600'000;  // the time bound is not what puts these in place
    const struct {
        const char* bound;
        ResultGroupBounds bounds;
        QList<QByteArray> results;
        QStringList placedAfterEach;  // by the time each result was taken
    } rows[] = {
        {"two results", {2, 1 << 20, never}, {"a", "b", "c"}, {"", "0 1", "0 1"}},
        {"ten bytes", {100, 10, never}, {"12345", "678", "90ab", "c"}, {"", "", "0 1 2", "0 1 2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bound);
        ResultWriter writer({}, 1, row.bounds);
        writer.BeginRun();
        QStringList placed;
        for (int i = 0; i < row.results.size(); ++i) {
            bool taken = false;
            writer.Write(
                i + 1, choices, {out.path(), {}, QString::number(i) + ".txt", {}},
                Bytes(row.results[i]), [] { return true; }, [&] { taken = true; },
                [&, i](const Outcome<void>& outcome) {
                    EXPECT_TRUE(bool(outcome));
                    placed << QString::number(i);
                });
            ASSERT_TRUE(QTest::qWaitFor([&] { return taken; }, 5000));
            // A group reaching its bound is put in place on the writer's thread.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return placed.join(' ') == row.placedAfterEach[i]; }, 5000))
                << placed.join(' ').toStdString();
            EXPECT_EQ(EntriesOf(out.path()).join(' ').remove(".txt"), row.placedAfterEach[i]);
        }
        writer.PlaceWaitingNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed.size() == row.results.size(); }, 5000));
        for (int i = 0; i < row.results.size(); ++i)
            EXPECT_EQ(ReadFileBytes(out.filePath(QString::number(i) + ".txt")), row.results[i]);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
    }
}

// A result of a group that cannot be put in place (its name became a folder while it waited) fails
// alone, in its place in the list: the results before and after it in the group get their names.
TEST(ResultWriter, AResultFailingInItsGroupFailsAlone) {
    QTemporaryDir out;
    ConversionOptions choices;
    choices.outputFolder = out.path();
    ResultWriter writer({}, 1, {100, 1 << 20, 3'600'000});
    writer.BeginRun();
    QStringList told;
    int taken = 0, position = 0;
    for (const char* name : {"a", "b", "c"})
        writer.Write(
            ++position, choices, {out.path(), {}, QString(name) + ".txt", {}}, Bytes(name),
            [] { return true; }, [&] { ++taken; },
            [&told, name](const Outcome<void>& placed) {
                told << QString(name) + (placed ? " placed" : " failed: " + placed.failure());
            });
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken == 3; }, 5000));
    ASSERT_TRUE(QDir(out.path()).mkpath("b.txt/kept"));
    writer.PlaceWaitingNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 3; }, 5000));
    EXPECT_EQ(told.value(0), "a placed");
    EXPECT_TRUE(told.value(1).startsWith(
        QStringLiteral("b failed: Cannot write \"%1\": ").arg(out.filePath("b.txt"))))
        << told.value(1).toStdString();
    EXPECT_EQ(told.value(2), "c placed");
    EXPECT_EQ(ReadFileBytes(out.filePath("a.txt")), "a");
    EXPECT_EQ(ReadFileBytes(out.filePath("c.txt")), "c");
    EXPECT_EQ(EntriesOf(out.path()), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(EntriesOf(out.filePath("b.txt")), QStringList({"kept"}));
}

}  // namespace
}  // namespace glyphcaster
