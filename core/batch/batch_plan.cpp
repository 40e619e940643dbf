// The dry run: what a batch would make of each row, by the batch's own code.
#include "core/batch/batch_rule.h"
#include "core/batch/batch_run.h"
#include "core/data_module.h"

namespace larkvault {

// Gives the lower-case name of an action; a value outside the enum gives an empty string.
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

// The rule is chosen as for a real run: encrypt list first, then ignore list, then all. A rule
// whose encrypt list holds an empty entry throws std::invalid_argument here too.
std::vector<TPlannedRow> TDMCommon::PlanEncryptFiles(const std::vector<TFileRow>& FileLstItems,
                                                     const std::string& DestPath,
                                                     const std::string& RuleSection,
                                                     const TBatchOptions& Options) const {
    const TBatchRule rule = RuleFromValues(ReadRuleValues(*this, RuleSection, Options));
    return TBatchRun(*this, TBatchDirection::Encrypt, FileLstItems, DestPath).Plan(FileLstItems, rule);
}

// The same as PlanEncryptFiles in the decrypt direction, so each row is judged by DecideRow's
// decryption branch.
std::vector<TPlannedRow> TDMCommon::PlanDecryptFiles(const std::vector<TFileRow>& FileLstItems,
                                                     const std::string& DestPath,
                                                     const std::string& RuleSection,
                                                     const TBatchOptions& Options) const {
    const TBatchRule rule = RuleFromValues(ReadRuleValues(*this, RuleSection, Options));
    return TBatchRun(*this, TBatchDirection::Decrypt, FileLstItems, DestPath).Plan(FileLstItems, rule);
}

}  // namespace larkvault
