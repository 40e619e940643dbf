// The data module's members that hand the work on to core's subject folders.
#include "core/data_module.h"

#include "core/batch/batch_stopped.h"
#include "core/batch/dest_names.h"
#include "core/batch/run_batch.h"
#include "core/files/file_digests.h"
#include "core/files/file_signatures.h"
#include "core/rules/rule_file.h"
#include "core/text/hex_text.h"
#include "core/text/messages.h"

namespace larkvault {

// ---- Rule file ----

std::string TDMCommon::RuleFileToRead() const {
    return ChooseRuleFile(AppRuleFileName, DefaultRuleFileName);
}

void TDMCommon::GetRuleList(std::vector<std::string>& RuleSections) const {
    RuleSections = ReadRuleList(RuleFileToRead());
}

TRuleValues TDMCommon::GetRuleValue(const std::string& Section) const {
    return ReadRuleValues(RuleFileToRead(), Section);
}

TRuleValues TDMCommon::GetRuleValueAt(std::size_t Place, const std::string& Section) const {
    if (auto values = ReadRuleValuesAt(RuleFileToRead(), Place, Section)) {
        return *values;
    }
    throw ERuleError(FormatMsg(SCnLangErrRuleMoved, {Section}));
}

// ---- File encryption ----
namespace {

// The data module's batches raise the error of the file a list batch stops at, as
// such, to their callers.
TBatchOutcome RunModuleBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                             const std::vector<TFileRow>& Rows, const std::string& DestPath,
                             const std::string& Key, TFileStat& FileStat, TBatchObserver* Observer) {
    TSilentObserver silent;
    try {
        return RunBatch(Direction, Settings, Rows, DestPath, Key, FileStat,
                        Observer != nullptr ? *Observer : silent);
    } catch (const EBatchStopped& stopped) {
        stopped.RethrowCause();
    }
}

}  // namespace

bool TDMCommon::AESEncryptFile(const std::string& SrcFileName, const std::string& DestFileName,
                               std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                               std::string_view IVText, TPaddingMode Padding, TChainingMode Mode,
                               const TAESProgressEvent& OnProgress) {
    return TransformFile(TTransformKind::EncryptWhole, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, OnProgress);
}

bool TDMCommon::AESDecryptFile(const std::string& SrcFileName, const std::string& DestFileName,
                               std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                               std::string_view IVText, TPaddingMode Padding, TChainingMode Mode,
                               const TAESProgressEvent& OnProgress) {
    return TransformFile(TTransformKind::DecryptWhole, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, OnProgress);
}

bool TDMCommon::AESEncryptFileFast(const std::string& SrcFileName, const std::string& DestFileName,
                                   std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                                   std::string_view IVText, TPaddingMode Padding, TChainingMode Mode) {
    return TransformFile(TTransformKind::EncryptFast, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, nullptr);
}

bool TDMCommon::AESDecryptFileFast(const std::string& SrcFileName, const std::string& DestFileName,
                                   std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                                   std::string_view IVText, TPaddingMode Padding, TChainingMode Mode) {
    return TransformFile(TTransformKind::DecryptFast, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, nullptr);
}

void TDMCommon::GetFileExtByHeader(const std::string& FileName, std::string& Ext) {
    Ext.clear();
    Ext = FileExtByHeader(FileName);
}

void TDMCommon::StreamToHex(const MemoryStream& Stream, std::string& Hex) {
    Hex = ToHex(Stream.Contents());
}

void TDMCommon::GetDestFileName(const std::string& FileName, const std::string& SrcPath,
                                const std::string& DestPath, std::string& DestFileName) const {
    DestFileName = SingleDestFileName(FileName, SrcPath, DestPath, EncSuffix);
}

TBatchOutcome TDMCommon::EncryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                                      const std::string& Key, const std::string& RuleSection,
                                      TFileStat& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) const {
    return RunModuleBatch(TBatchDirection::Encrypt, MakeBatchSettings(*this, RuleSection, Options),
                          FileLstItems, DestPath, Key, FileStat, Observer);
}

TBatchOutcome TDMCommon::DecryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                                      const std::string& Key, const std::string& RuleSection,
                                      TFileStat& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) const {
    return RunModuleBatch(TBatchDirection::Decrypt, MakeBatchSettings(*this, RuleSection, Options),
                          FileLstItems, DestPath, Key, FileStat, Observer);
}

std::string TDMCommon::GetFileMD5(const std::string& FileName) const {
    return FileMD5(FileName);
}

TBatchSettings MakeBatchSettings(const TDMCommon& Module, const std::string& RuleSection,
                                 const TBatchOptions& Options) {
    const TBatchFields fields{Module.KeyBitIdx,      Module.ModeIdx,   Module.KeyEncodingIdx,
                              Module.PaddingModeIdx, Module.EncSuffix, Module.DecSuffix,
                              Module.KeepFileTime,   Module.Jobs};
    return MakeBatchSettings(
        fields, RuleSection,
        [&Module, &Options](const std::string& Section) {
            return Options.RulePlace ? Module.GetRuleValueAt(*Options.RulePlace, Section)
                                     : Module.GetRuleValue(Section);
        },
        Options);
}

}  // namespace larkvault
