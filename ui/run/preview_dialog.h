#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "core/batch/batch_options.h"
#include "core/batch/batch_rule.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace larkvault {

// What each row of the list would become in an encrypt or decrypt run: the action
// and the output path, from the batch's own dry-run plan. Writes nothing.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // Plans the list for a direction; raises the rule's error when it cannot.
    using TPlanner = std::function<std::vector<TPlannedRow>(TBatchDirection)>;

    TfrmPreview(TPlanner planner, const QString& destPath, QWidget* parent = nullptr);

    // The plan shown: source, action and output per row.
    int RowCount() const;
    QString Cell(int row, int column) const;
    void ShowDirection(TBatchDirection direction);

private:
    TPlanner m_planner;
    QComboBox* m_direction = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace larkvault
