#include "ui/run/plan_model.h"

#include "ui/list/display_path.h"

namespace larkvault {

namespace {

QString ActionText(const TPlannedRow& row) {
    QString text;
    switch (row.Action) {
        case TPlanAction::Encrypt:
            text = TPlanModel::tr("Encrypt");
            break;
        case TPlanAction::Decrypt:
            text = TPlanModel::tr("Decrypt");
            break;
        case TPlanAction::Copy:
            return TPlanModel::tr("Copy");
        case TPlanAction::RestoreBySignature:
            text = TPlanModel::tr("Decrypt, extension by content");
            break;
    }
    return row.EncryptMethod == kEncryptMethodFast ? text + TPlanModel::tr(" (fast)") : text;
}

}  // namespace

TPlanModel::TPlanModel(QObject* parent) : QAbstractTableModel(parent) {}

void TPlanModel::SetPlan(std::vector<TPlannedRow> plan) {
    beginResetModel();
    m_plan = std::move(plan);
    m_existing = 0;
    for (const TPlannedRow& row : m_plan) {
        m_existing += row.OutputExists ? 1 : 0;
    }
    endResetModel();
}

int TPlanModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_plan.size());
}

int TPlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TPlannedRow& row = m_plan[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case ColSource:
                return DisplayPath(row.Source);
            case ColAction:
                return ActionText(row);
            case ColOutput:
                return DisplayPath(row.Output);
            case ColExisting:
                return row.OutputExists ? tr("Replaces a file") : QString();
            default:
                break;
        }
    } else if (role == Qt::ToolTipRole && index.column() == ColExisting && row.OutputExists) {
        return tr("A file of this name exists in the output folder; the run replaces it.");
    }
    return {};
}

QVariant TPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case ColSource:
            return tr("Source");
        case ColAction:
            return tr("Action");
        case ColOutput:
            return tr("Output");
        case ColExisting:
            return tr("Existing file");
        default:
            return {};
    }
}

}  // namespace larkvault
