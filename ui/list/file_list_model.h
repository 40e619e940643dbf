#pragma once

#include <QVector>
#include <vector>

#include "core/batch/file_row.h"
#include "ui/list/captioned_table_model.h"
#include "ui/list/list_row.h"

namespace larkvault {

// The rows of the file list, in list order, for a view with six columns.
class TFileListModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    enum TColumn { ColName, ColStatus, ColSize, ColType, ColModified, ColPath, ColumnCount };

    explicit TFileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Append(QVector<TListRow> rows);
    void Clear();
    // Removes the rows at the given indexes (any order, duplicates allowed).
    void Remove(QVector<int> indexes);
    void SetResult(int row, const QString& status, const QString& error);

    const TListRow& Row(int row) const { return m_rows[row]; }
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The rows as a batch reads them.
    std::vector<TFileRow> FileRows() const;

private:
    QVector<TListRow> m_rows;
};

}  // namespace larkvault
