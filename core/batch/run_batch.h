#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"
#include "core/batch/file_row.h"

namespace larkvault {

// One batch by the rule of Settings, from a value: it reads nothing of the data
// module and may run on any thread. Rows are only read; each row's result reaches
// the front end through Observer (RowFinished), the counts through FileStat. The
// every-file variant reports failing files in their rows and goes on; the list
// variants stop at a failing file and raise EBatchStopped, which carries its error. A cancelled batch returns
// Cancelled with the counts of the rows done. Up to Settings.Jobs rows run at once
// on threads of the batch's own, but every Observer call comes from the calling
// thread, and rows are named, reported and logged in list order, as one after
// another would be.
TBatchOutcome RunBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                       const std::vector<TFileRow>& Rows, const std::string& DestPath, std::string_view Key,
                       TFileStat& FileStat, TBatchObserver& Observer);

// What RunBatch would do with each row, by the same rules and naming; writes
// nothing (no folders either) and needs no password.
std::vector<TPlannedRow> PlanBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                                   const std::vector<TFileRow>& Rows, const std::string& DestPath);

}  // namespace larkvault
