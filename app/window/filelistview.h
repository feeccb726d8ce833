#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QUrl>
#include <functional>
#include <optional>

#include "filelist/filelistmodel.h"

namespace glyphcaster {

// The list control: a table view, which stays quick with hundreds of thousands of rows of one
// fixed height; it shows the model's one column, removes the selected entry on Delete or a
// double-click (never while the program is busy), and carries an entry's text up and down the
// list while the mouse button is held. It never starts a drag of its own entries.
class FileListView : public QTableView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    void setFileList(FileListModel* model);
    FileListModel* fileList() const { return list_; }
    // Asked before removing entries: true while the window shows the busy pointer.
    void setBusyTest(std::function<bool()> isBusy) { isBusy_ = std::move(isBusy); }
    // The pointer shown while an entry is carried; the standard one when there is none.
    void setCarryCursor(const std::optional<QCursor>& cursor) { carryCursor_ = cursor; }

    // Positions count from 1.
    std::optional<int> SelectedPosition() const;
    void SelectPosition(int position);
    std::optional<int> PositionAt(const QPoint& viewportPoint) const;
    void ScrollPositionIntoView(int position);
    void RemoveSelected();

signals:
    // Every pointer move over the list, before the list's own handling.
    void pointerMoved();
    // Local files and folders dropped on the list, in the dropped order.
    void filesDropped(const QList<QUrl>& urls);
    // Space, Return or Enter on the list: the current entry's preview is wanted.
    void previewRequested();
    // Right-click or the Menu key over an entry: its menu is wanted at this place on screen.
    void entryMenuRequested(const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SelectTheFocusedRow();
    bool Busy() const { return isBusy_ && isBusy_(); }
    void CarryTo(const QPoint& viewportPoint);
    void ScrollNearEdge(const QPoint& viewportPoint, int position);

    FileListModel* list_ = nullptr;
    std::function<bool()> isBusy_;
    std::optional<QCursor> carryCursor_;
    bool carrying_ = false;
    QPersistentModelIndex carried_;
};

}  // namespace glyphcaster
