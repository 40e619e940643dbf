#pragma once

#include <QString>
#include <vector>

#include "core/batch/batch_options.h"
#include "ui/list/captioned_table_model.h"

namespace larkvault {

// The plan of a run as a table: per row the source, what the run does with it, the
// output, and whether the output replaces a file that is there now. Texts are made
// when a cell is shown, so a plan of any length is shown at once.
class TPlanModel : public TCaptionedTableModel {
    Q_OBJECT
public:
    enum TColumn { ColSource, ColAction, ColOutput, ColExisting, ColumnCount };

    explicit TPlanModel(QObject* parent = nullptr);

    void SetPlan(std::vector<TPlannedRow> plan);
    const std::vector<TPlannedRow>& Plan() const { return m_plan; }
    // How many planned outputs replace a file.
    int ExistingCount() const { return m_existing; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TPlannedRow> m_plan;
    int m_existing = 0;
};

}  // namespace larkvault
