// What a run leaves for the user: the bar of its failed rows (Show failed,
// Retry failed) and File > Save Report.
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

#include "core/batch/batch_settings.h"
#include "core/batch/failed_rows.h"
#include "core/batch/run_report.h"
#include "core/text/messages.h"
#include "log/log.h"
#include "ui/language/message_text.h"
#include "ui/list/display_path.h"
#include "ui/list/file_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/run/batch_worker.h"
#include "ui/run/run_report_bar.h"
#include "ui/window_prompts.h"

namespace larkvault {

// Maps the failed rows of the last run to list rows through m_runListRows, which holds one list
// row per run row. If the sizes differ, as after ForgetRunRows cleared the map, nothing counts as
// failed. Run rows {0,1} mapped to list rows {4,9}, with run row 1 failed, give {9}.
std::vector<int> TfrmMain::FailedListRows() const {
    std::vector<int> rows;
    if (m_runListRows.size() != m_worker->Results().size()) {
        return rows;
    }
    for (const std::size_t runRow : FailedRows(m_worker->Results(), m_runVariant)) {
        rows.push_back(m_runListRows[runRow]);
    }
    return rows;
}

void TfrmMain::ShowRunReport() {
    // Once the rows are forgotten the bar gets a count of 0.
    spnlRunReport->ShowFailed(static_cast<int>(FailedListRows().size()));
}

// Clearing the map keeps FailedListRows empty until the next run fills it again.
void TfrmMain::ForgetRunRows() {
    m_runListRows.clear();
    spnlRunReport->hide();
}

void TfrmMain::ShowFailedRows() {
    const std::vector<int> rows = FailedListRows();
    if (rows.empty()) {
        return;
    }
    QItemSelectionModel* const selection = slstvwFiles->selectionModel();
    QItemSelection failed;
    for (const int row : rows) {
        // Each failed row is selected from its first to its last column.
        failed.select(m_files->index(row, 0), m_files->index(row, m_files->columnCount() - 1));
    }
    const QModelIndex first = m_files->index(rows.front(), 0);
    // The current index moves without touching the selection, so only the ClearAndSelect that
    // follows decides what is selected.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selection->select(failed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    slstvwFiles->scrollTo(first);
    slstvwFiles->setFocus(Qt::OtherFocusReason);
}

// Retries only the failed rows of the last run, keeping their list rows so the results land on the
// same lines. The last run's destination is reused, so no folder is asked for. Nothing happens
// during a run, with no failed rows, or when RunSettings refuses.
void TfrmMain::RetryFailedRows() {
    if (IsRunning()) {
        return;
    }
    const std::vector<int> listRows = FailedListRows();
    if (listRows.empty()) {
        return;
    }
    // The password, rule and settings as they are now; the rows and the output
    // folder those of the run.
    std::optional<TBatchSettings> settings = RunSettings();
    if (!settings) {
        return;
    }
    std::vector<TFileRow> rows;
    // FailedRows runs again on the same results, so rows lines up index by index with listRows
    // from FailedListRows.
    for (const std::size_t runRow : FailedRows(m_worker->Results(), m_runVariant)) {
        rows.push_back(m_runRows[runRow]);
    }
    const TBatchDirection direction = m_runDirection;
    const std::string destPath = m_destPath;
    Log().InfoFmt("Retry failed: rows=%d", {rows.size()});
    AnnounceRun(direction, rows.size());
    StartRows(direction, std::move(*settings), std::move(rows), listRows, destPath);
}

// Writes the last run's results, as the worker keeps them, to a CSV file. A cancelled picker
// writes nothing, and a write error is logged and shown.
void TfrmMain::actSaveReportExecute() {
    const QString file = m_prompts->PickSaveFile(this, MsgText(SCnLangSaveReport),
                                                 MsgText(SCnLangFilterCsvFiles), QStringLiteral("csv"));
    if (file.isEmpty()) {
        return;
    }
    std::vector<TRowResult> results = m_worker->Results();
    // The row a list batch stopped at has no status of its own: it shows as failed,
    // as in the list.
    const bool encrypt = m_runDirection == TBatchDirection::Encrypt;
    for (TRowResult& result : results) {
        // Only a row with no status and an error gets the failed text; every other row keeps its
        // own status text.
        if (result.Status == TRowStatus::None && !result.Error.empty()) {
            result.StatusText = Msg(encrypt ? SCnLangStatusUnencrypt : SCnLangStatusUndecrypt);
        }
    }
    try {
        WriteRunReport(PathBytes(file), results);
        Log().InfoFmt("Save report: file=%s rows=%d", {PathBytes(file), results.size()});
    } catch (const std::exception& error) {
        Log().LogException(&error, "Save report");
        m_prompts->Error(this, QString::fromStdString(error.what()));
    }
}

}  // namespace larkvault
