// The list of pictures as the user handles it: keys, drops, the entry's menu, and dragging an
// entry up and down; removal waits while the window is busy.
#include "app/window/filelistview.h"

#include "filelist/addfolder.h"

#include <QAccessible>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace glyphcaster {

FileListView::FileListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    // Tab leaves the list for the next control, as in any list of the desktop: a table view would
    // move between its cells instead, and with rows listed the keyboard could never leave it.
    setTabKeyNavigation(false);
}

void FileListView::setFileList(FileListModel* model) {
    list_ = model;
    setModel(model);
}

std::optional<int> FileListView::SelectedPosition() const {
    if (!selectionModel()) return std::nullopt;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().row() + 1;
}

void FileListView::SelectPosition(int position) {
    const QModelIndex entry = model()->index(position - 1, 0);
    selectionModel()->setCurrentIndex(
        entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<int> FileListView::PositionAt(const QPoint& viewportPoint) const {
    const QModelIndex entry = indexAt(viewportPoint);
    if (!entry.isValid()) return std::nullopt;
    return entry.row() + 1;
}

void FileListView::ScrollPositionIntoView(int position) {
    scrollTo(model()->index(position - 1, 0));
}

void FileListView::RemoveSelected() {
    if (Busy() || !list_ || list_->Count() == 0) return;
    if (const std::optional<int> selected = SelectedPosition()) list_->RemoveAt(*selected);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the menu key's other half on every desktop.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Delete:
            RemoveSelected();
            event->accept();
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SelectTheFocusedRow();
            if (SelectedPosition()) emit previewRequested();
            event->accept();
            return;
        default:
            QTableView::keyPressEvent(event);
    }
}

// Tabbing in, the focus lands on an entry a reader announces: the current one, or the first.
void FileListView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!model() || model()->rowCount() == 0) return;
    if (!currentIndex().isValid())
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
#if QT_CONFIG(accessibility)
    // The toolkit tells of the current entry only when it changes; tell it now the list has
    // the focus. (Its place among the table's children: after the headers' cells, counted
    // whether they are shown or not.)
    if (QAccessible::isActive() && currentIndex().isValid()) {
        const int headerRow = horizontalHeader() ? 1 : 0;
        const int headerColumn = verticalHeader() ? 1 : 0;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild((currentIndex().row() + headerRow) *
                           (model()->columnCount() + headerColumn) +
                       currentIndex().column() + headerColumn);
        QAccessible::updateAccessibility(&focus);
    }
#endif
}

// The row that shows the focus frame is the one the keys act on, also before any row was chosen
// (the view makes the first row current when it takes the focus, without selecting it).
void FileListView::SelectTheFocusedRow() {
    if (!SelectedPosition() && currentIndex().isValid()) SelectPosition(currentIndex().row() + 1);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    RemoveSelected();
    event->accept();
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    carrying_ = true;
    QTableView::mousePressEvent(event);
    if (!PositionAt(event->position().toPoint())) return;
    if (carryCursor_) viewport()->setCursor(*carryCursor_);
    const std::optional<int> selected = SelectedPosition();
    carried_ = selected ? QPersistentModelIndex(model()->index(*selected - 1, 0))
                        : QPersistentModelIndex();
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved();
    if (!carrying_) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    CarryTo(event->position().toPoint());
    event->accept();
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    carrying_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
    QTableView::mouseReleaseEvent(event);
}

// The menu takes the mouse from here on: the release that would end a carry goes to the menu.
void FileListView::contextMenuEvent(QContextMenuEvent* event) {
    carrying_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) SelectTheFocusedRow();
    const std::optional<int> selected = SelectedPosition();
    if (!selected) return;
    if (event->reason() == QContextMenuEvent::Mouse) {
        const std::optional<int> under = PositionAt(viewport()->mapFromGlobal(event->globalPos()));
        if (under != selected) return;
        emit entryMenuRequested(event->globalPos());
        return;
    }
    const QRect entry = visualRect(model()->index(*selected - 1, 0));
    emit entryMenuRequested(viewport()->mapToGlobal(entry.bottomLeft()));
}

// Only file lists can be dropped; anything else shows the no-drop pointer.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrop(event->mimeData()->urls())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsDrop(event->mimeData()->urls())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FileListView::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!AcceptsDrop(urls)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(urls);
}

// The carried text moves onto the entry under the pointer: the two entries swap texts (equal
// texts never swap), and the carried entry is now the one under the pointer.
void FileListView::CarryTo(const QPoint& viewportPoint) {
    const std::optional<int> target = PositionAt(viewportPoint);
    if (!target || !carried_.isValid() || !list_) return;
    const int carried = carried_.row() + 1;
    if (!list_->SwapTexts(carried, *target)) return;
    SelectPosition(*target);
    carried_ = QPersistentModelIndex(model()->index(*target - 1, 0));
    ScrollNearEdge(viewportPoint, *target);
}

// While carrying, the pointer in the list's top visible row reveals the entry above, in the
// bottom visible row the entry below.
void FileListView::ScrollNearEdge(const QPoint& viewportPoint, int position) {
    const int rowHeight = qMax(1, visualRect(model()->index(position - 1, 0)).height());
    if (viewportPoint.y() < rowHeight && position >= 2) {
        ScrollPositionIntoView(position - 1);
    } else if (viewportPoint.y() >= viewport()->height() - rowHeight && position < list_->Count()) {
        ScrollPositionIntoView(position + 1);
    }
}

}  // namespace glyphcaster
