/*
 * Keeps the file list's rows in a QVector and serves them to a flat six-column view. data answers
 * the display, icon, tooltip, accessibility and alignment roles from each TListRow. Append,
 * Remove, Clear and SetResult change rows between the model's begin and end notifications, so
 * attached views and selections follow the change. FileRows hands the paths on to a batch.
 */
#include "ui/list/file_list_model.h"

#include <algorithm>

#include "ui/list/display_path.h"
#include "ui/widgets/plain_tool_tip.h"

namespace larkvault {

// The captions follow the TColumn order, and the language files may replace them later.
TFileListModel::TFileListModel(QObject* parent)
    : TCaptionedTableModel(
          {tr("Name"), tr("Status"), tr("Size"), tr("Type"), tr("Date Modified"), tr("Path")}, parent) {}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    // This is a flat table: only the invisible root has children.
    return parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    // An index past the end gets nothing back instead of reading outside the rows.
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    const TListRow& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ColName:
                    return row.Name;
                case ColStatus:
                    return row.Status;
                case ColSize:
                    return row.Size;
                case ColType:
                    return row.Type;
                case ColModified:
                    return row.Modified;
                case ColPath:
                    // The path is escaped each time it is painted rather than stored as text, so
                    // the row only keeps its bytes.
                    return DisplayPath(row.Path);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() == ColName) {
                return row.Icon;
            }
            return {};
        case Qt::ToolTipRole:
            if (index.column() == ColStatus && !row.Error.isEmpty()) {
                return PlainToolTip(row.Error);
            }
            if (index.column() == ColPath || index.column() == ColName) {
                return PlainToolTip(DisplayPath(row.Path));
            }
            return {};
        case Qt::AccessibleDescriptionRole:
            // Screen readers reach the reason that the mouse finds in the tooltip.
            if (index.column() == ColStatus && !row.Error.isEmpty()) {
                return row.Error;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Each cell takes its column's header alignment, so sizes line up on the right under a
            // right-aligned caption.
            return headerData(index.column(), Qt::Horizontal, role);
        default:
            return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Caption(section);
    }
    if (role == Qt::TextAlignmentRole) {
        switch (section) {
            case ColStatus:
            case ColType:
            case ColModified:
                return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            case ColSize:
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

void TFileListModel::Append(QVector<TListRow> rows) {
    if (rows.isEmpty()) {
        return;
    }
    // New rows go after the last one: appending three rows to a list of five announces rows 5 to
    // 7.
    beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(rows.size()) - 1);
    if (m_rows.isEmpty()) {
        // An empty list takes the whole vector at once instead of moving rows one by one.
        m_rows = std::move(rows);
    } else {
        m_rows.reserve(m_rows.size() + rows.size());
        std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    }
    endInsertRows();
}

void TFileListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TFileListModel::Remove(QVector<int> indexes) {
    // Example: {5, 2, 3, 3, 9} becomes {2, 3, 5, 9}; then row 9, row 5, and rows 2 to 3 are
    // removed, in that order.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // From the back, one contiguous run at a time, so the indexes before stay valid.
    while (!indexes.isEmpty()) {
        const int last = indexes.takeLast();
        int first = last;
        while (!indexes.isEmpty() && indexes.last() == first - 1) {
            first = indexes.takeLast();
        }
        // A run that reaches outside the rows is skipped as a whole.
        if (first < 0 || last >= Count()) {
            continue;
        }
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void TFileListModel::SetResult(int row, const QString& status, const QString& error) {
    if (row < 0 || row >= Count()) {
        return;
    }
    m_rows[row].Status = status;
    m_rows[row].Error = error;
    // Only the status cell is announced, because the error has no column of its own and shows in
    // that cell's tooltip and description.
    emit dataChanged(index(row, ColStatus), index(row, ColStatus));
}

std::vector<TFileRow> TFileListModel::FileRows() const {
    std::vector<TFileRow> rows;
    rows.reserve(m_rows.size());
    for (const TListRow& row : m_rows) {
        // BasePath is carried over as bytes into the batch's std::string.
        rows.push_back(TFileRow{row.Path, row.BasePath.toStdString()});
    }
    return rows;
}

}  // namespace larkvault
