// Encryption of a list of files by rule.
#include "core/batch/batch_rule.h"
#include "core/batch/batch_run.h"
#include "core/data_module.h"

namespace larkvault {

// The rule's values, with Options applied over them, pick one variant. The encrypt list wins when
// both switches are on, the ignore list comes next, and with neither every row is encrypted.
TBatchOutcome TDMCommon::EncryptFiles(std::vector<TFileRow>& FileLstItems,
                                      const std::string& DestPath, const std::string& Key,
                                      const std::string& RuleSection,
                                      std::vector<std::string>& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) {
    const TRuleValues rule = ReadRuleValues(*this, RuleSection, Options);
    // Logs before any row is touched, with the switches and row count the choice was made from.
    LogBatchStart("EncryptFiles", RuleSection, rule, FileLstItems.size(), DestPath);
    if (rule.EncryptFileSW) {
        return EncryptFilesEncList(FileLstItems, DestPath, Key, rule.EncryptFileType,
                                   rule.EncryptMethod, FileStat, Observer);
    }
    if (rule.IgnoreFileSW) {
        return EncryptFilesIgnList(FileLstItems, DestPath, Key, rule.IgnoreFileType,
                                   rule.EncryptMethod, FileStat, Observer);
    }
    return EncryptFilesAll(FileLstItems, DestPath, Key, rule.EncryptMethod, FileStat, Observer);
}

// Every row is encrypted with EncryptMethod. The last argument is the name the run goes by.
TBatchOutcome TDMCommon::EncryptFilesAll(std::vector<TFileRow>& FileLstItems,
                                         const std::string& DestPath, const std::string& Key,
                                         std::int32_t EncryptMethod,
                                         std::vector<std::string>& FileStat,
                                         TBatchObserver* Observer) {
    // The run is built over the rows and DestPath, then given the same rows again along with the
    // key and rule.
    return TBatchRun(*this, TBatchDirection::Encrypt, FileLstItems, DestPath)
        .Run(FileLstItems, Key, MakeAllRule(EncryptMethod), FileStat, Observer, "EncryptFilesAll");
}

// Only files whose extension is on EncryptFileType are encrypted, and the rest are copied. An
// empty entry in the list makes MakeEncListRule throw std::invalid_argument before Run starts.
TBatchOutcome TDMCommon::EncryptFilesEncList(std::vector<TFileRow>& FileLstItems,
                                             const std::string& DestPath, const std::string& Key,
                                             const std::string& EncryptFileType,
                                             std::int32_t EncryptMethod,
                                             std::vector<std::string>& FileStat,
                                             TBatchObserver* Observer) {
    return TBatchRun(*this, TBatchDirection::Encrypt, FileLstItems, DestPath)
        .Run(FileLstItems, Key, MakeEncListRule(EncryptFileType, EncryptMethod), FileStat,
             Observer, "EncryptFilesEncList");
}

// Files whose extension is on IgnoreFileType are copied unchanged, and every other file is
// encrypted.
TBatchOutcome TDMCommon::EncryptFilesIgnList(std::vector<TFileRow>& FileLstItems,
                                             const std::string& DestPath, const std::string& Key,
                                             const std::string& IgnoreFileType,
                                             std::int32_t EncryptMethod,
                                             std::vector<std::string>& FileStat,
                                             TBatchObserver* Observer) {
    return TBatchRun(*this, TBatchDirection::Encrypt, FileLstItems, DestPath)
        .Run(FileLstItems, Key, MakeIgnListRule(IgnoreFileType, EncryptMethod), FileStat,
             Observer, "EncryptFilesIgnList");
}

}  // namespace larkvault
