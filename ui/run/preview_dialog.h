#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <functional>
#include <vector>

#include "core/batch/batch_options.h"
#include "core/batch/batch_rule.h"

class QComboBox;
class QLabel;
class QTableView;

namespace larkvault {

class TPlanModel;

// What each row of the list would become in an encrypt or decrypt run: the action,
// the output path and whether it replaces a file, from the batch's own dry-run
// plan. Plans on a worker thread, so a long list never stops the window. Writes
// nothing.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    // Plans the list for a direction; raises the rule's error when it cannot. Runs
    // on a worker thread: it must read nothing that the window may change.
    using TPlanner = std::function<std::vector<TPlannedRow>(TBatchDirection)>;

    TfrmPreview(TPlanner planner, const QString& destPath, QWidget* parent = nullptr);

    // Starts planning a direction; the plan shows when it is done (PlanShown).
    void ShowDirection(TBatchDirection direction);
    bool IsPlanning() const { return m_planning; }
    const TPlanModel& Plan() const { return *m_model; }

signals:
    // The plan of the direction last asked for is shown.
    void PlanShown();

private:
    struct TPlanResult {
        std::vector<TPlannedRow> Rows;
        QString Error;
    };

    void PlanDone();

    TPlanner m_planner;
    QComboBox* m_direction = nullptr;
    QLabel* m_summary = nullptr;
    QTableView* m_table = nullptr;
    TPlanModel* m_model = nullptr;
    QFutureWatcher<TPlanResult> m_watcher;
    bool m_planning = false;
};

}  // namespace larkvault
