// The one entry of every batch, in both directions, and its dry run.
#include "core/batch/run_batch.h"

#include "core/batch/batch_run.h"

namespace larkvault {

// The text name of each planned action; a value outside the four listed cases gives an empty
// string.
const char* PlanActionName(TPlanAction Action) {
    switch (Action) {
        case TPlanAction::Encrypt:
            return "encrypt";
        case TPlanAction::Decrypt:
            return "decrypt";
        case TPlanAction::Copy:
            return "copy";
        case TPlanAction::RestoreBySignature:
            return "restore-by-signature";
    }
    return "";
}

TBatchOutcome RunBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                       const std::vector<TFileRow>& Rows, const std::string& DestPath, std::string_view Key,
                       TFileStat& FileStat, TBatchObserver& Observer) {
    // The start is logged under the direction's name, with the rule's section and values, the row
    // count and the output folder, before the rule is built from those values.
    LogBatchStart(Direction == TBatchDirection::Encrypt ? "EncryptFiles" : "DecryptFiles",
                  Settings.RuleSection, Settings.Rule, Rows.size(), DestPath);
    const TBatchRule rule = RuleFromValues(Settings.Rule);
    // Each call builds its own TBatchRun from the settings, direction, rows and output folder; the
    // local rule outlives it, as the run ends within this statement.
    return TBatchRun(Settings, Direction, Rows, DestPath).Run(Rows, Key, rule, FileStat, Observer);
}

std::vector<TPlannedRow> PlanBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                                   const std::vector<TFileRow>& Rows, const std::string& DestPath) {
    // Builds the rule and the run as RunBatch does but calls Plan, so it takes no key, counts or
    // observer and logs no start.
    const TBatchRule rule = RuleFromValues(Settings.Rule);
    return TBatchRun(Settings, Direction, Rows, DestPath).Plan(Rows, rule);
}

}  // namespace larkvault
