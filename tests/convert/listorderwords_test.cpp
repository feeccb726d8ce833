// Tests of the words of a run's pictures: said in list order whatever order their results are
// put in place, and nothing once the run is stopped.
#include "convert/listorderwords.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace glyphcaster {
namespace {

class ListOrderWordsTest : public ::testing::Test {
protected:
    std::function<void()> Word(const QString& text) {
        return [this, text] { said_ << text; };
    }
    QStringList said_;
    bool stopped_ = false;
    int placedNow_ = 0;  // how often the waiting results were put in place at once
    ListOrderWords words_{[this] { return stopped_; }, [this] { ++placedNow_; }};
};

// Pictures 1 and 2 written (waiting for their group), 3 placed first: 3 waits for 1 and 2.
TEST_F(ListOrderWordsTest, AWordWaitsForEveryEarlierPicturesWord) {
    words_.AwaitPlacement(1);
    words_.AwaitPlacement(2);
    words_.AwaitPlacement(3);
    words_.Placed(3, Word("3"));
    words_.Placed(2, Word("2"));
    EXPECT_TRUE(said_.isEmpty());
    words_.Placed(1, Word("1"));
    EXPECT_EQ(said_, QStringList({"1", "2", "3"}));
    EXPECT_EQ(words_.said(), 3);
    EXPECT_EQ(placedNow_, 0);
}

// A failure in picture 2's turn puts picture 1's waiting result in place at once, and its turn
// goes on only once its own word is said, after picture 1's.
TEST_F(ListOrderWordsTest, AWordInItsTurnPutsTheWaitingResultsInPlaceFirst) {
    words_.AwaitPlacement(1);
    bool turnWentOn = false;
    words_.Say(2, Word("2 failed"), [&] { turnWentOn = true; });
    EXPECT_EQ(placedNow_, 1);
    EXPECT_FALSE(turnWentOn);
    words_.Placed(1, Word("1 written"));
    EXPECT_EQ(said_, QStringList({"1 written", "2 failed"}));
    EXPECT_TRUE(turnWentOn);
}

TEST_F(ListOrderWordsTest, TheEndComesAfterTheLastWordAndNothingAfterAStop) {
    bool ended = false;
    words_.AwaitPlacement(1);
    words_.AfterEverythingSaid([&] { ended = true; });
    EXPECT_EQ(placedNow_, 1);
    EXPECT_FALSE(ended);
    words_.Placed(1, Word("1"));
    EXPECT_TRUE(ended);

    words_.Clear();
    EXPECT_EQ(words_.said(), 0);
    words_.AwaitPlacement(2);
    stopped_ = true;
    words_.Placed(2, Word("2"));
    EXPECT_EQ(said_, QStringList({"1"}));
}

}  // namespace
}  // namespace glyphcaster
