// Tests of the list as the user handles it: keys, drops, dragging, removal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/window/filelistview.h"
#include "app/window/form1.h"
#include "support/scripteddialogs.h"
#include "support/ui.h"

namespace glyphcaster {
namespace {

// These tests drive a shown Form1 through its list view with synthetic key and mouse events, then
// check the list's texts, its selection, its scroll position and the viewport cursor. The fixture
// builds the form from scripted dialogs and a settings store, sets the column title and shows the
// form before taking the view from its UI. Its helpers turn 1-based positions into row centres and
// chain press, move and release into a carry. Fill processes events after appending so that visual
// rects are laid out before any helper measures them. The cursor test builds its own form for each
// program folder.
class FileListViewTest : public ::testing::Test {
protected:
    FileListViewTest() {
        form_.fileList().SetColumnTitle(QStringLiteral("Image File(s)"));
        form_.show();
        view_ = testing::Ui(form_).ListView1;
    }

    void Fill(const QStringList& texts) {
        form_.fileList().AppendMany(texts);
        QApplication::processEvents();  // lets the view lay out its new rows
    }
    QStringList Texts() { return form_.fileList().texts(); }
    // Positions are 1-based, as in SelectPosition: position 3 is model row 2, and the point is the
    // centre of that row's rect.
    QPoint CentreOf(int position) const {
        return view_->visualRect(view_->model()->index(position - 1, 0)).center();
    }
    // This point is 3 pixels above the viewport's bottom edge, so with only the few entries these
    // tests fill, it lies on no row.
    QPoint BelowTheEntries() const { return QPoint(20, view_->viewport()->height() - 3); }
    void Press(const QPoint& point) {
        QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, point);
    }
    void Move(const QPoint& point) { QTest::mouseMove(view_->viewport(), point); }
    void Release(const QPoint& point) {
        QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, point);
    }
    // A double-click starts with a click that selects the entry.
    void DoubleClick(const QPoint& point) {
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, point);
    }
    // Only one move is sent, straight from the pressed row to the target, with nothing in between.
    void Carry(int from, int to) {
        Press(CentreOf(from));
        Move(CentreOf(to));
        Release(CentreOf(to));
    }

    // These are declared before form_, so they exist when form_ is built from them and are
    // destroyed after it.
    testing::ScriptedDialogs dialogs_;
    SettingsStore settings_;
    Form1 form_{dialogs_, settings_, Form1Options{}};
    FileListView* view_ = nullptr;
};

TEST_F(FileListViewTest, DeleteAndDoubleClickRemoveTheSelectedEntry) {
    Fill({"a", "b", "c", "b"});
    // Position 2 is the first "b", and Delete removes that one, not the later duplicate.
    view_->SelectPosition(2);
    QTest::keyClick(view_, Qt::Key_Delete);
    EXPECT_EQ(Texts(), QStringList({"a", "c", "b"}));
    // After the removal, position 3 holds the remaining "b".
    DoubleClick(CentreOf(3));
    EXPECT_EQ(Texts(), QStringList({"a", "c"}));
    QTest::keyClick(view_, Qt::Key_Backspace);
    EXPECT_EQ(Texts(), QStringList({"a", "c"})) << "no other key removes entries";
}

// Right after the list is filled the view shows the focus on its first row without choosing it:
// Space and Return act on that row, as the frame promises.
TEST_F(FileListViewTest, SpaceAndReturnActOnTheRowThatShowsTheFocus) {
    Fill({"a", "b"});
    // The window is made active first, or the view could not take keyboard focus and the keys
    // would reach nothing.
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    view_->setFocus();
    // A current index with no selection is the state that Space and Return must act on.
    ASSERT_TRUE(view_->currentIndex().isValid());
    ASSERT_EQ(view_->SelectedPosition(), std::nullopt);
    QSignalSpy previews(view_, &FileListView::previewRequested);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(view_, key);
        EXPECT_EQ(view_->SelectedPosition(), std::optional<int>(1));
    }
    // Each of the two keys emits previewRequested once.
    EXPECT_EQ(previews.size(), 2);
}

TEST_F(FileListViewTest, NothingIsRemovedWithoutASelectionOrOnAnEmptyList) {
    QTest::keyClick(view_, Qt::Key_Delete);
    EXPECT_TRUE(Texts().isEmpty());
    Fill({"a", "b"});
    view_->clearSelection();
    QTest::keyClick(view_, Qt::Key_Delete);
    EXPECT_EQ(Texts(), QStringList({"a", "b"}));
}

TEST_F(FileListViewTest, ClearEmptiesTheListUnlessBusy) {
    Fill({"a", "b"});
    view_->SelectPosition(1);
    // While Busy, Delete, double-click and the clear button all leave both entries in place.
    form_.SetPointerState(PointerState::Busy);
    QTest::keyClick(view_, Qt::Key_Delete);
    DoubleClick(CentreOf(1));
    testing::Ui(form_).PushButton5->click();
    EXPECT_EQ(Texts(), QStringList({"a", "b"}));
    form_.SetPointerState(PointerState::Default);
    testing::Ui(form_).PushButton5->click();
    EXPECT_TRUE(Texts().isEmpty());
    // Neither the refused clear nor the allowed one shows a message.
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FileListViewTest, CarryingAnEntryStraightOntoAnotherSwapsThoseTwo) {
    Fill({"A", "B", "C", "D"});
    Carry(1, 4);
    EXPECT_EQ(Texts(), QStringList({"D", "B", "C", "A"}));
    // The selection follows the carried entry to its new position.
    EXPECT_EQ(view_->SelectedPosition(), std::optional<int>(4));
}

TEST_F(FileListViewTest, EqualTextsNeverSwap) {
    Fill({"A", "A", "B"});
    Press(CentreOf(1));
    // Moving onto an entry with the same text leaves the order unchanged.
    Move(CentreOf(2));
    EXPECT_EQ(Texts(), QStringList({"A", "A", "B"}));
    // The carried "A" is still at position 1, so reaching "B" swaps those two and gives B, A, A.
    Move(CentreOf(3));
    Release(CentreOf(3));
    EXPECT_EQ(Texts(), QStringList({"B", "A", "A"}));
}

TEST_F(FileListViewTest, TheCarriedEntrySurvivesTheReleaseButNotItsRemoval) {
    Fill({"A", "B", "C"});
    Press(CentreOf(2));
    Release(CentreOf(2));
    // Pressing on no row and moving onto row 1 carries "B", which was pressed and released
    // earlier; "B" swaps with "A".
    Press(BelowTheEntries());
    Move(CentreOf(1));
    Release(CentreOf(1));
    EXPECT_EQ(Texts(), QStringList({"B", "A", "C"}));

    view_->SelectPosition(1);
    QTest::keyClick(view_, Qt::Key_Delete);  // removes the carried "B"
    // Once the carried entry is gone, the same gesture changes nothing.
    Press(BelowTheEntries());
    Move(CentreOf(2));
    Release(CentreOf(2));
    EXPECT_EQ(Texts(), QStringList({"A", "C"}));
}

// Carrying into the top visible row reveals the entry above; into the bottom row the one below.
TEST_F(FileListViewTest, CarryingAtTheEdgesOfTheListScrollsIt) {
    QStringList texts;
    for (int i = 1; i <= 60; ++i) texts << QStringLiteral("entry %1").arg(i);
    Fill(texts);
    // Model row 29 is position 30, and it is put at the top of the viewport.
    view_->scrollTo(view_->model()->index(29, 0), QAbstractItemView::PositionAtTop);
    const int top = view_->indexAt(QPoint(5, 2)).row() + 1;
    ASSERT_EQ(top, 30);
    // Carrying into the top row scrolls by one, so position 29 becomes the top row.
    Carry(top + 1, top);
    EXPECT_EQ(view_->indexAt(QPoint(5, 2)).row() + 1, top - 1);

    const int bottom = view_->indexAt(QPoint(5, view_->viewport()->height() - 2)).row() + 1;
    const int before = view_->verticalScrollBar()->value();
    // Carrying into the bottom visible row moves the scroll bar down.
    Carry(bottom - 1, bottom);
    EXPECT_GT(view_->verticalScrollBar()->value(), before);

    view_->scrollToTop();
    const int scrolled = view_->verticalScrollBar()->value();
    Carry(2, 1);  // the first entry has nothing above it
    EXPECT_EQ(view_->verticalScrollBar()->value(), scrolled);
}

TEST_F(FileListViewTest, TheListIsADropTargetThatNeverDragsItsOwnEntries) {
    EXPECT_FALSE(view_->dragEnabled());
    EXPECT_TRUE(view_->acceptDrops());
}

TEST(FileListViewCursor, CarryingShowsDragIcoFromTheProgramFolderWhenThereIsOne) {
    QTemporaryDir programFolder;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(programFolder.filePath("drag.ico"), "ICO"));
    testing::ScriptedDialogs dialogs;
    // The first pass uses a folder that holds drag.ico; the second passes an empty folder.
    for (const QString& folder : {programFolder.path(), QString()}) {
        SettingsStore settings;
        Form1 form(dialogs, settings, Form1Options(folder));
        form.fileList().SetColumnTitle(QStringLiteral("Image File(s)"));
        form.fileList().AppendMany({"A", "B"});
        form.show();
        const QPoint entry =
            testing::Ui(form)
                .ListView1->visualRect(testing::Ui(form).ListView1->model()->index(0, 0))
                .center();
        QTest::mousePress(testing::Ui(form).ListView1->viewport(), Qt::LeftButton, {}, entry);
        // While the button is held, the cursor is the icon's bitmap when the icon exists and the
        // arrow otherwise; release returns it to the arrow.
        const Qt::CursorShape expected = folder.isEmpty() ? Qt::ArrowCursor : Qt::BitmapCursor;
        EXPECT_EQ(testing::Ui(form).ListView1->viewport()->cursor().shape(), expected)
            << folder.toStdString();
        QTest::mouseRelease(testing::Ui(form).ListView1->viewport(), Qt::LeftButton, {}, entry);
        EXPECT_EQ(testing::Ui(form).ListView1->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
}

}  // namespace
}  // namespace glyphcaster
