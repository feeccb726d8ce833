#include <gtest/gtest.h>

#include "filelist/addfiles.h"
#include "support/scripteddialogs.h"

namespace glyphcaster {
namespace {

class AddFilesTest : public ::testing::Test {
protected:
    void Choose(const QStringList& paths) {
        dialogs_.fileAnswers.enqueue(paths);
        AddFilesFromDialog(dialogs_, list_, {QStringLiteral("jpg"), QStringLiteral("png")});
    }
    testing::ScriptedDialogs dialogs_;
    FileListModel list_;
};

// The design's filter entry comes first and is the one chosen; the pictures the program reads
// and all files follow, so PNG, WebP or TIFF pictures can be picked too.
TEST_F(AddFilesTest, TheDialogHasItsTitleAndItsFilterEntries) {
    Choose({});
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].title,
              QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    EXPECT_EQ(
        dialogs_.fileRequests[0].filter,
        QStringLiteral("All Pictures (*.bmp;*.gif;*.jpg;*.ico;*.wmf)|*.bmp;*.gif;*.jpg;*.ico;*.wmf|"
                       "Pictures the program reads (*.jpg;*.png)|*.jpg;*.png|All Files (*)|*|"));
}

TEST_F(AddFilesTest, CancelAddsNothingAndShowsNothing) {
    Choose({});
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(AddFilesTest, ChosenFilesAreAppendedInTheDialogsOrderEvenWhenListed) {
    Choose({"/pics/b.jpg"});
    Choose({"/pics/c.jpg", "/pics/a.jpg", "/pics/b.jpg"});
    EXPECT_EQ(list_.texts(),
              QStringList({"/pics/b.jpg", "/pics/c.jpg", "/pics/a.jpg", "/pics/b.jpg"}));
}

TEST_F(AddFilesTest, FilesInTheRootFolderGetOneSeparator) {
    Choose({"/a.jpg", "/b.gif", "/c.bmp"});
    EXPECT_EQ(list_.texts(), QStringList({"/a.jpg", "/b.gif", "/c.bmp"}));
}

// The dialog's result (folder, then each name, NUL-separated) holds 30000 characters.
TEST_F(AddFilesTest, ASelectionTooLargeForTheDialogShowsTheMessageAndAddsNothing) {
    const QString folder = QStringLiteral("/pics");
    QStringList fits, tooMany;
    for (int i = 0; i < 2999; ++i)
        fits << folder + QStringLiteral("/%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    // "/pics" is 5 characters, each name 9 plus its NUL: 5 + 2999 * 10 = 29995 fits, one more does
    // not.
    EXPECT_EQ(DialogResultText(fits).size(), 29995);
    tooMany = fits;
    tooMany << folder + QStringLiteral("/zzzzz.jpg");
    EXPECT_EQ(DialogResultText(tooMany).size(), 30005);

    Choose(tooMany);
    EXPECT_EQ(list_.Count(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the "
                             "\"Add All\" button."));
    EXPECT_EQ(dialogs_.messages[0].title, QString()) << "captioned with the application title";
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::None);

    Choose(fits);
    EXPECT_EQ(list_.Count(), 2999);
}

}  // namespace
}  // namespace glyphcaster
