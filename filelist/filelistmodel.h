#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace glyphcaster {

// The input list: one text per entry (the path of one picture), in the order appended,
// duplicates allowed, positions counted from 1. It has no column until the window gives it one.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetColumnTitle(const QString& title);

    void Append(const QString& text);
    void AppendMany(const QStringList& texts);
    int Count() const { return static_cast<int>(texts_.size()); }
    QString TextAt(int position) const { return texts_.at(position - 1); }
    void SetTextAt(int position, const QString& text);
    void RemoveAt(int position);
    void Clear();
    bool Contains(const QString& text) const { return texts_.contains(text); }
    const QStringList& texts() const { return texts_; }

    // Swaps the texts of two entries unless they are equal; returns whether they swapped.
    bool SwapTexts(int first, int second);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList texts_;
    QString columnTitle_;
    bool hasColumn_ = false;
};

}  // namespace glyphcaster
