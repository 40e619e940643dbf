#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

#include "core/batch/file_row.h"
#include "ui/list/file_facts.h"

namespace larkvault {

// One row of the file list: the name, then the five sub-items, plus the folder the
// row was added under and the error of its last run.
struct TListRow {
    QString Name;
    QString Status;
    QString Size;
    QString Type;
    QString Modified;
    QString Path;
    // Empty for a file added on its own.
    QString BasePath;
    // Why the row failed in the last run; shown as the status cell's tooltip.
    QString Error;
    int Icon = -1;
};

// The facts of one file as a list row, or nothing with error naming the file when
// it cannot be read (no half-built rows).
std::optional<TListRow> BuildRow(TFileFactsReader& facts, TIconList& icons, const QString& path,
                                 const QString& basePath, QString& error);

// The rows of the file list, in list order, for a view with six columns.
class TFileListModel : public QAbstractTableModel {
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

    TIconList& Icons() { return m_icons; }

private:
    QVector<TListRow> m_rows;
    TIconList m_icons;
};

}  // namespace larkvault
