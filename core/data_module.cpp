// The data module's members that hand the work on to core's subject folders.
#include "core/data_module.h"

#include <string>
#include <vector>

#include "core/batch/batch_stopped.h"
#include "core/batch/dest_names.h"
#include "core/batch/run_batch.h"
#include "core/config/settings.h"
#include "core/config/startup.h"
#include "core/files/file_digests.h"
#include "core/files/file_signatures.h"
#include "core/password/password_generator.h"
#include "core/rules/rule_file.h"
#include "core/text/hex_text.h"
#include "core/text/messages.h"
#include "log/log.h"

namespace larkvault {

// ---- Settings file ----

void TDMCommon::LoadIniSetting() {
    // The module itself is passed as the fields, so LoadSettings writes them straight into it; the
    // update address and the warnings come back in extras and are moved into members afterwards.
    TSettingsExtras extras;
    try {
        LoadSettings(AppIniFileName, *this, extras);
    } catch (...) {
        // LoadSettings reads the fields, the address and the warnings before it rethrows, using
        // the file's contents and defaults for the rest, so they are kept here as well before the
        // error reaches the caller.
        AUInfoFileURL = std::move(extras.InfoFileURL);
        SettingsWarnings = std::move(extras.Warnings);
        throw;
    }
    AUInfoFileURL = std::move(extras.InfoFileURL);
    SettingsWarnings = std::move(extras.Warnings);
}

// Only the two switches are read; an unreadable file is logged inside ReadPasswordSwitches and
// both come back off, their defaults, instead of raising.
void TDMCommon::GetIniFrmMain(bool& RememberPsw, bool& ShowPsw) const {
    ReadPasswordSwitches(AppIniFileName, RememberPsw, ShowPsw);
}

// The qualified name reaches the free function of the same name; written unqualified, this member
// would call itself.
std::optional<TSecretString> TDMCommon::TakeLegacyPassword() {
    return larkvault::TakeLegacyPassword(AppIniFileName);
}

// Only reads the file; an unreadable file is logged and counts as holding no password.
bool TDMCommon::HoldsLegacyPassword() const {
    return SettingsHoldPassword(AppIniFileName);
}

// A Password key in [Configure], in any letter case, is refused and logged; a failed write is
// logged and not raised.
void TDMCommon::SaveIniValue(const std::string& Section, const std::string& Ident, const std::string& Value) {
    SaveSettingValue(AppIniFileName, Section, Ident, Value);
}

// The member takes the new value before the write, and keeps it even when the write fails, since
// that failure is only logged.
void TDMCommon::SetRuleIdx(int Value) {
    RuleIdx = Value;
    SaveRuleIndex(AppIniFileName, Value);
}

void TDMCommon::SetSkinIdx(int Value) {
    SkinIdx = Value;
    SaveSkinIndex(AppIniFileName, Value);
}

void TDMCommon::SetOnStartCheckUpdate(bool Value) {
    OnStartCheckUpdate = Value;
    SaveOnStartCheck(AppIniFileName, Value);
}

// RememberPsw is not kept in a member here; only the file holds it, and GetIniFrmMain reads it
// back.
void TDMCommon::SetRememberPsw(bool Value) {
    SaveRememberPsw(AppIniFileName, Value);
}

void TDMCommon::SetShowPsw(bool Value) {
    SaveShowPsw(AppIniFileName, Value);
}

// Reads the file on each call; an unreadable file says no, so the shared entry would be dealt with
// again.
bool TDMCommon::SharedEntryChecked() const {
    return ReadSharedEntryChecked(AppIniFileName);
}

// Writes 1; the key is neither created with its section nor restored by SetIniDefault.
void TDMCommon::SetSharedEntryChecked() {
    SaveSharedEntryChecked(AppIniFileName);
}

// Writes the cipher options, output policy, suffixes, custom path, password flags, file-time flag
// and Jobs in one update; nothing here or in SaveDialogSettings catches a failed write, so it
// reaches the caller.
void TDMCommon::SaveIniSetting() {
    SaveDialogSettings(AppIniFileName, *this);
}

// Writes only the four [AESOption] keys.
void TDMCommon::SaveIniASEOption() {
    SaveCipherSettings(AppIniFileName, *this);
}

// ResetSettings writes the defaults of the resettable keys (the addresses and SharedEntryChecked
// stay) and reads them back into this module without collecting warnings.
void TDMCommon::SetIniDefault() {
    ResetSettings(AppIniFileName, *this);
    // Runs after the fields are read back, so a handler sees the restored values; it is skipped
    // when no handler is set.
    if (OnSkinOff) {
        OnSkinOff();
    }
    Log().InfoFmt("SetIniDefault: done, keyBit=%d mode=%d encoding=%d padding=%d",
                  {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx});
}

// ---- Folders and files ----

void TDMCommon::DataModuleCreate(const std::string& dataDirOverride) {
    // The paths must be in place before LoadIniSetting, which reads AppIniFileName.
    TDataFiles files = StartDataFolder(dataDirOverride);
    AppPath = std::move(files.AppPath);
    AppDataPath = std::move(files.AppDataPath);
    AppIniFileName = std::move(files.AppIniFileName);
    AppRuleFileName = std::move(files.AppRuleFileName);
    DefaultRuleFileName = std::move(files.DefaultRuleFileName);
    // When this raises, the fields are already filled from the file and defaults, the log line
    // below is skipped and the caller gets the error.
    LoadIniSetting();
    Log().InfoFmt(
        "Config loaded: keyBit=%d mode=%d encoding=%d padding=%d output=%d rule=%d skin=%d updateOnStart=%s",
        {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx, OutputIndex, RuleIdx, SkinIdx,
         OnStartCheckUpdate ? "True" : "False"});
    // The update check (when OnStartCheckUpdate is set) belongs to the window,
    // which starts it once this returns; the command line checks nothing.
}

std::string TDMCommon::GetBuildInfo() {
    return BuildVersion();
}

// ---- Rule file ----

std::string TDMCommon::RuleFileToRead() const {
    // The choice between the data folder's rule file and the installed one is made again on every
    // rule call, not once at start.
    return ChooseRuleFile(AppRuleFileName, DefaultRuleFileName);
}

// Replaces whatever RuleSections held.
void TDMCommon::GetRuleList(std::vector<std::string>& RuleSections) const {
    RuleSections = ReadRuleList(RuleFileToRead());
}

TRuleValues TDMCommon::GetRuleValue(const std::string& Section) const {
    return ReadRuleValues(RuleFileToRead(), Section);
}

TRuleValues TDMCommon::GetRuleValueAt(std::size_t Place, const std::string& Section) const {
    // When the section is not found at Place, an ERuleError is raised with the SCnLangErrRuleMoved
    // text naming Section.
    if (auto values = ReadRuleValuesAt(RuleFileToRead(), Place, Section)) {
        return *values;
    }
    throw ERuleError(FormatMsg(SCnLangErrRuleMoved, {Section}));
}

// ---- Password generator ----

TSecretString TDMCommon::GetPassword() const {
    // The flags go in the order lower, upper, number, which differs from the fields' order PswLow,
    // PswNum, PswUpper.
    return GeneratePassword(KeyBitIdx, PswLow, PswUpper, PswNum);
}

TSecretString TDMCommon::MakePassword(std::int32_t count, bool lowEnabled, bool upperEnabled,
                                      bool numEnabled) {
    return MakeRandomPassword(count, lowEnabled, upperEnabled, numEnabled);
}

// ---- File encryption ----
namespace {

// The data module's batches raise the error of the file a list batch stops at, as
// such, to their callers.
TBatchOutcome RunModuleBatch(TBatchDirection Direction, const TBatchSettings& Settings,
                             const std::vector<TFileRow>& Rows, const std::string& DestPath,
                             const std::string& Key, TFileStat& FileStat, TBatchObserver* Observer) {
    // The silent observer stands in when no observer is given, and it lives until RunBatch
    // returns.
    TSilentObserver silent;
    try {
        return RunBatch(Direction, Settings, Rows, DestPath, Key, FileStat,
                        Observer != nullptr ? *Observer : silent);
    } catch (const EBatchStopped& stopped) {
        // The error of the file the batch stopped at is raised as it is, so callers see that error
        // rather than EBatchStopped.
        stopped.RethrowCause();
    }
}

}  // namespace

bool TDMCommon::AESEncryptFile(const std::string& SrcFileName, const std::string& DestFileName,
                               std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                               std::string_view IVText, TPaddingMode Padding, TChainingMode Mode,
                               const TAESProgressEvent& OnProgress) {
    // The whole-file kinds report progress through OnProgress; the fast kinds below pass no
    // callback.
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
    // Passes nullptr for the progress event, so a fast run reports no progress.
    return TransformFile(TTransformKind::EncryptFast, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, nullptr);
}

bool TDMCommon::AESDecryptFileFast(const std::string& SrcFileName, const std::string& DestFileName,
                                   std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                                   std::string_view IVText, TPaddingMode Padding, TChainingMode Mode) {
    return TransformFile(TTransformKind::DecryptFast, SrcFileName, DestFileName,
                         {KeyText, KeyEncoding, KeySize, IVText, Padding, Mode}, nullptr);
}

// Ext ends up as whatever FileExtByHeader gives for FileName.
void TDMCommon::GetFileExtByHeader(const std::string& FileName, std::string& Ext) {
    Ext.clear();
    Ext = FileExtByHeader(FileName);
}

void TDMCommon::StreamToHex(const MemoryStream& Stream, std::string& Hex) {
    Hex = ToHex(Stream.Contents());
}

void TDMCommon::GetDestFileName(const std::string& FileName, const std::string& SrcPath,
                                const std::string& DestPath, std::string& DestFileName) const {
    // EncSuffix is the only suffix passed, so the name is built as an encryption output's.
    DestFileName = SingleDestFileName(FileName, SrcPath, DestPath, EncSuffix);
}

TBatchOutcome TDMCommon::EncryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                                      const std::string& Key, const std::string& RuleSection,
                                      TFileStat& FileStat, TBatchObserver* Observer,
                                      const TBatchOptions& Options) const {
    // The cipher indexes, suffixes, file-time flag and Jobs are copied when the batch starts; rule
    // values come through the module whenever MakeBatchSettings asks for them.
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
    // Brace order must match TBatchFields' member order, which the compiler checks only by type.
    const TBatchFields fields{Module.KeyBitIdx,      Module.ModeIdx,   Module.KeyEncodingIdx,
                              Module.PaddingModeIdx, Module.EncSuffix, Module.DecSuffix,
                              Module.KeepFileTime,   Module.Jobs};
    return MakeBatchSettings(
        fields, RuleSection,
        [&Module, &Options](const std::string& Section) {
            // With Options.RulePlace set, the section is looked up at that place and raises when
            // it is not there; otherwise it is looked up by name.
            return Options.RulePlace ? Module.GetRuleValueAt(*Options.RulePlace, Section)
                                     : Module.GetRuleValue(Section);
        },
        Options);
}

}  // namespace larkvault
