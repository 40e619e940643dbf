/*
 * Gives a table view a read-only, four-column view of a run's plan, with each cell's text built in
 * data() from the planned row. SetPlan replaces all rows in one model reset and counts the outputs
 * that already exist while doing so. ExistingCount therefore needs no pass of its own.
 */
#include "ui/run/plan_model.h"

#include "ui/language/message_text.h"
#include "ui/list/display_path.h"

namespace larkvault {

namespace {

// Copy returns its text at once, so a copy is never marked fast. The other actions are wrapped in
// the fast format when the row's method is the fast one.
QString ActionText(const TPlannedRow& row) {
    QString text;
    switch (row.Action) {
        case TPlanAction::Encrypt:
            text = MsgText(SCnLangEncrypt);
            break;
        case TPlanAction::Decrypt:
            text = MsgText(SCnLangDecrypt);
            break;
        case TPlanAction::Copy:
            return MsgText(SCnLangPlanCopy);
        case TPlanAction::RestoreBySignature:
            text = MsgText(SCnLangPlanDecryptByContent);
            break;
    }
    return row.EncryptMethod == kEncryptMethodFast ? FormatMsgText(SCnLangFmtPlanFast, {text.toStdString()})
                                                   : text;
}

}  // namespace

TPlanModel::TPlanModel(QObject* parent)
    : TCaptionedTableModel({tr("Source"), tr("Action"), tr("Output"), tr("Existing file")}, parent) {}

void TPlanModel::SetPlan(std::vector<TPlannedRow> plan) {
    beginResetModel();
    m_plan = std::move(plan);
    m_existing = 0;
    for (const TPlannedRow& row : m_plan) {
        // Counted once here, so the dialog's summary reads the number without walking a long plan
        // again.
        m_existing += row.OutputExists ? 1 : 0;
    }
    endResetModel();
}

int TPlanModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_plan.size());
}

int TPlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPlanModel::data(const QModelIndex& index, int role) const {
    // An index past the plan, which a view can ask for during a reset, yields an empty value.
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
                return row.OutputExists ? MsgText(SCnLangPlanReplaces) : QString();
            default:
                break;
        }
    } else if (role == Qt::ToolTipRole && index.column() == ColExisting && row.OutputExists) {
        return MsgText(SCnLangPlanReplacesHint);
    }
    return {};
}

QVariant TPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display captions are given; rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return Caption(section);
}

}  // namespace larkvault
