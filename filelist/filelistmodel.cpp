// The list of pictures as a model: entries, their order, and appending many at once.
#include "filelist/filelistmodel.h"

namespace glyphcaster {

void FileListModel::SetColumnTitle(const QString& title) {
    // The first call inserts column 0 between the insertion signals, so attached views learn of
    // the new column. Later calls only change the title.
    if (!hasColumn_) {
        beginInsertColumns({}, 0, 0);
        hasColumn_ = true;
        columnTitle_ = title;
        endInsertColumns();
        return;
    }
    columnTitle_ = title;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void FileListModel::Append(const QString& text) {
    AppendMany({text});
}

void FileListModel::AppendMany(const QStringList& texts, const QString& addedFrom) {
    // An empty list returns before any folder is recorded or an empty row range is announced.
    if (texts.isEmpty()) return;
    // Each folder is stored once. With folders_ {"", "/a"}, appending three texts from "/b" gives
    // folders_ {"", "/a", "/b"} and adds 2, 2, 2 to folderOf_. The default empty addedFrom finds
    // index 0.
    qsizetype folder = folders_.lastIndexOf(addedFrom);
    if (folder < 0) {
        folder = folders_.size();
        folders_ << addedFrom;
    }
    // With five entries, appending three announces rows 5 to 7.
    beginInsertRows({}, Count(), Count() + static_cast<int>(texts.size()) - 1);
    texts_ += texts;
    folderOf_.insert(folderOf_.end(), size_t(texts.size()), quint32(folder));
    endInsertRows();
}

void FileListModel::SetTextAt(int position, const QString& text) {
    // Positions count from 1, so position 1 is row 0.
    texts_[position - 1] = text;
    const QModelIndex changed = index(position - 1, 0);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::RemoveAt(int position) {
    beginRemoveRows({}, position - 1, position - 1);
    texts_.removeAt(position - 1);
    // The entry's folder stays in folders_ even when no entry refers to it any more.
    folderOf_.erase(folderOf_.begin() + (position - 1));
    endRemoveRows();
}

void FileListModel::Clear() {
    if (texts_.isEmpty()) return;
    beginResetModel();
    texts_.clear();
    folderOf_.clear();
    // Only the "none" folder is kept, so folder indices start over.
    folders_ = QStringList{QString()};
    endResetModel();
}

bool FileListModel::SwapTexts(int first, int second) {
    if (TextAt(first) == TextAt(second)) return false;
    const QString carried = TextAt(first);
    SetTextAt(first, TextAt(second));
    SetTextAt(second, carried);
    // The folder indices are swapped directly; they are not displayed, so no change signal is
    // needed.
    std::swap(folderOf_[size_t(first - 1)], folderOf_[size_t(second - 1)]);
    return true;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !hasColumn_ ? 0 : 1;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole) return texts_.at(index.row());
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return columnTitle_;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    // Outside any item the view accepts drops. Items are enabled and selectable but not editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::ItemIsDropEnabled;
}

}  // namespace glyphcaster
