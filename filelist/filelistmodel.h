#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace glyphcaster {

// The input list: one text per entry (the path of one picture), in the order appended,
// duplicates allowed, positions counted from 1. It has no column until the window gives it one.
// Each entry also knows the folder it was added from (a scanned or dropped folder; none for a
// file added alone), for results that keep the pictures' folders.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetColumnTitle(const QString& title);

    void Append(const QString& text);
    void AppendMany(const QStringList& texts, const QString& addedFrom = QString());
    int Count() const { return static_cast<int>(texts_.size()); }
    QString TextAt(int position) const { return texts_.at(position - 1); }
    // The folder the entry was added from; empty for a file added alone.
    QString AddedFromAt(int position) const { return folders_.at(folderOf_.at(position - 1)); }
    void SetTextAt(int position, const QString& text);
    void RemoveAt(int position);
    void Clear();
    bool Contains(const QString& text) const { return texts_.contains(text); }
    const QStringList& texts() const { return texts_; }

    // Swaps two entries (with the folders they were added from) unless their texts are equal;
    // returns whether they swapped.
    bool SwapTexts(int first, int second);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList texts_;
    // The folders entries were added from, each once (the first is none), and each entry's:
    // four bytes an entry, whatever the list holds.
    QStringList folders_{QString()};
    std::vector<quint32> folderOf_;
    QString columnTitle_;
    bool hasColumn_ = false;
};

}  // namespace glyphcaster
