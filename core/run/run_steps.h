#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"
#include "core/batch/file_row.h"
#include "core/config/output_policy.h"

namespace larkvault {

// The steps around a batch that every front end takes the same way: the output
// folder by the settings' policy and the run's log lines.

// Asks the user for the output folder (kOutputAsk); an empty answer cancels the run.
using TFolderPicker = std::function<std::string()>;

// The output folder of a run, absolute and ending with a separator, or nothing when
// none can be settled (no picker or the picker was cancelled, CustomPath is empty,
// the list is empty beside the sources, or the policy is unknown). Beside the sources,
// every row's BasePath becomes the rows' common folder, so each output lands beside
// its own source and takes the suffix. Creates nothing.
std::optional<std::string> SettleDestPath(int OutputIndex, const std::string& CustomPath,
                                          std::vector<TFileRow>& Rows, const TFolderPicker& PickFolder);

// "Encrypt: start, files=%d rule=%s outputIndex=%d" (Decrypt: ...).
void LogRunStart(TBatchDirection Direction, std::size_t Files, const std::string& RuleSection,
                 int OutputIndex);
// "Encrypt: no destination path, operation cancelled" (Decrypt: ...).
void LogRunNoDestination(TBatchDirection Direction);
// "Encrypt: done, dest=%s ignored=%s encrypted=%s unencrypted=%s" (Decrypt: ...).
void LogRunDone(TBatchDirection Direction, const std::string& DestPath, const TFileStat& FileStat);
// "Encrypt: cancelled, dest=%s done=%d notDone=%d" (Decrypt: ...): Done rows were
// finished before the stop, NotDone were not reached.
void LogRunCancelled(TBatchDirection Direction, const std::string& DestPath, std::size_t Done,
                     std::size_t NotDone);

}  // namespace larkvault
