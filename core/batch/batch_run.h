#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"
#include "core/batch/dest_names.h"
#include "core/batch/file_row.h"
#include "core/batch/row_job.h"
#include "core/files/file_transforms.h"

namespace larkvault {

// One batch in one direction: its settings, the output names, and the loop over
// the rows that the dry-run plan shares.
class TBatchRun final {
public:
    TBatchRun(const TBatchSettings& Settings, TBatchDirection Direction, const std::vector<TFileRow>& Rows,
              const std::string& DestPath);

    // What each row would become, and whether its output's name is held by a file
    // now; writes nothing. An output restored by signature is shown under the name
    // it has before its extension is known.
    std::vector<TPlannedRow> Plan(const std::vector<TFileRow>& Rows, const TBatchRule& Rule);

    TBatchOutcome Run(const std::vector<TFileRow>& Rows, std::string_view Key, const TBatchRule& Rule,
                      TFileStat& FileStat, TBatchObserver& Observer);

private:
    struct TRowWork {
        TRowDecision Decision;
        std::string Output;
    };
    // What a run keeps while it commits rows in list order.
    struct TRunState {
        TRowContext Context;
        std::string VariantName;
        std::size_t Total = 0;
        bool ShowsMessages = false;
        // The file line names rows: a Fast batch shows none.
        bool ShowsFileLine = false;
        TFileStat Counts;
        // Rows committed.
        std::size_t Done = 0;
        std::int64_t BytesCommitted = 0;
        // What the file line shows now: the first unfinished row and how many more run.
        std::size_t ShownFirst = SIZE_MAX;
        std::size_t ShownMore = SIZE_MAX;
    };

    TRowWork PlanRow(const TFileRow& Row, const TBatchRule& Rule);
    void PlanJob(TRowJob& Job, std::size_t Index, const std::vector<TFileRow>& Rows, const TBatchRule& Rule);
    // One row after another on the batch's thread: the run of one job.
    void RunInOrder(const std::vector<TFileRow>& Rows, const TBatchRule& Rule, TRunState& State);
    // Several rows at once on the pool's threads, committed here in list order
    // (parallel_rows.cpp).
    void RunBesideEachOther(const std::vector<TFileRow>& Rows, const TBatchRule& Rule, TRunState& State);
    // Names the transformed row's output, reports the row and counts it; false when
    // the row was stopped. A failure in a list variant is reported, then raised.
    bool FinishRow(TRowJob& Job, const TBatchRule& Rule, TRunState& State);
    // Puts the row's output in place under its name; false when the row was stopped.
    bool CommitRow(TRowJob& Job, TRowResult& Result);
    // The file line while rows run beside each other: the first unfinished row, and
    // how many more run.
    void ShowRunningRows(const std::deque<std::unique_ptr<TRowJob>>& Jobs, TRunState& State);
    void ReportProgress(const std::deque<std::unique_ptr<TRowJob>>& Jobs, TRunState& State);

    TBatchDirection m_direction;
    TCipherArgs m_cipher;
    TDestNames m_names;
    std::string m_destPath;
    int m_jobs;
    // Set for a run: where the rows, the file line and the progress go.
    TBatchObserver* m_observer = nullptr;
    bool m_logCopies = false;
    bool m_keepExistingOnRestore;
    bool m_keepFileTimes;
};

}  // namespace larkvault
