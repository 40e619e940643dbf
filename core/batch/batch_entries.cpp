// The data module's batch entries: the settings taken now, then the one batch.
#include "core/batch/run_batch.h"
#include "core/data_module.h"

namespace larkvault {

namespace {

// Stands in when the caller passes no observer: it reports nothing and never cancels.
class TSilentObserver final : public TBatchObserver {
public:
    void BatchStarted(const std::string&, std::int32_t, std::size_t) override {}
    void RowFinished(const TRowResult&) override {}
    void SetTaskMsg(const std::string&) override {}
    void SetFileMsg(const std::string&) override {}
    void FileProgress(std::int64_t, std::int64_t) override {}
    bool CancelRequested() override { return false; }
};

TBatchOutcome RunFromModule(const TDMCommon& Module, TBatchDirection Direction,
                            const std::vector<TFileRow>& Rows, const std::string& DestPath,
                            const std::string& Key, const std::string& RuleSection, TFileStat& FileStat,
                            TBatchObserver* Observer, const TBatchOptions& Options) {
    // The settings are read from the module once, before the batch starts, so the run depends on
    // the module only through this value.
    const TBatchSettings settings = MakeBatchSettings(Module, RuleSection, Options);
    // silent lives until RunBatch returns, so the reference handed to it stays valid for the whole
    // batch.
    TSilentObserver silent;
    return RunBatch(Direction, settings, Rows, DestPath, Key, FileStat,
                    Observer != nullptr ? *Observer : silent);
}

}  // namespace

// Identical to DecryptFiles except for the direction; both are const and only read the module.
TBatchOutcome TDMCommon::EncryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                                      const std::string& Key, const std::string& RuleSection,
                                      TFileStat& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) const {
    return RunFromModule(*this, TBatchDirection::Encrypt, FileLstItems, DestPath, Key, RuleSection, FileStat,
                         Observer, Options);
}

TBatchOutcome TDMCommon::DecryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                                      const std::string& Key, const std::string& RuleSection,
                                      TFileStat& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) const {
    return RunFromModule(*this, TBatchDirection::Decrypt, FileLstItems, DestPath, Key, RuleSection, FileStat,
                         Observer, Options);
}

}  // namespace larkvault
