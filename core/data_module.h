#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/aes_stream.h"
#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/batch/batch_settings.h"
#include "core/batch/file_row.h"
#include "core/config/secret_store.h"
#include "core/config/settings.h"
#include "core/files/file_transforms.h"
#include "core/rules/rule_values.h"
#include "io/memory_stream.h"
#include "io/secret_string.h"

namespace larkvault {

// The program's one data module: settings, paths, rules and the file operations.
// Its members hand on to the free functions of the subfolders (data_module.cpp).
class TDMCommon : public TSettingsFields {
public:
    // The settings fields are those of TSettingsFields.

    // ---- Settings file ----
    // Where the remembered password is kept instead of the settings file; not
    // owned. Null in the command line, which remembers no password.
    TSecretStore* SecretStore = nullptr;
    // Switches the skin off when the defaults are restored; set by the window.
    std::function<void()> OnSkinOff;

    // What the last LoadIniSetting found wrong in the file (a value out of its
    // range, one that is no number where a number is wanted, or a suffix that
    // would move outputs, and what is made of it), for the front end to show;
    // each is in the log too.
    std::vector<std::string> SettingsWarnings;

    // Creates the missing sections with their defaults, then fills the fields; a
    // leading "~/" in CustomPath becomes the home folder. Raises EIniReadError
    // when the settings file cannot be read and EIniFileException when it cannot
    // be written; the fields then hold what the file holds (if it could be read)
    // and the defaults of a new settings file for the rest.
    void LoadIniSetting();
    // Whether the password is remembered and shown. The remembered password itself
    // is not in the settings file: while RememberPsw is set, the window asks
    // SecretStore->ReadPassword for it. A file that cannot be read is logged and
    // gives the defaults.
    void GetIniFrmMain(bool& RememberPsw, bool& ShowPsw) const;
    // A password an older version kept in the settings file ([Configure] Password,
    // in any letter case, in any duplicate section), taken out of the file in one
    // step; the first one read is given back. The window moves it into SecretStore
    // only while the password is remembered.
    std::optional<TSecretString> TakeLegacyPassword();
    // Whether the settings file still holds such a password.
    bool HoldsLegacyPassword() const;
    // Writes one key and lets no error out. [Configure] Password is refused: it is
    // logged and nothing is written, as the settings file keeps no password.
    void SaveIniValue(const std::string& Section, const std::string& Ident, const std::string& Value);
    // Typed setters: the field and its key in the file together. A failed write is
    // logged and lets no error out, as in SaveIniValue.
    void SetRuleIdx(int Value);
    void SetSkinIdx(int Value);
    void SetOnStartCheckUpdate(bool Value);
    // The window's two password switches have no field: GetIniFrmMain reads them.
    void SetRememberPsw(bool Value);
    void SetShowPsw(bool Value);
    // Whether the secret store's entry that all data folders shared has been
    // moved or erased for this data folder; recorded once, never reset.
    bool SharedEntryChecked() const;
    void SetSharedEntryChecked();
    void SaveIniSetting();
    void SaveIniASEOption();
    void SetIniDefault();
    const std::string& GetAUInfoFileURL() const { return AUInfoFileURL; }

    // ---- Folders and files ----
    std::string AppPath;
    std::string AppDataPath;
    std::string AppIniFileName;
    std::string AppRuleFileName;
    // The rule file installed with the program, read when the data folder has none.
    std::string DefaultRuleFileName;

    // Registers the message texts, fixes the folders (dataDirOverride, when
    // given, replaces the data folder), points the log there and loads the
    // settings. Raises EIniFileException when the settings file cannot be read
    // or written; the settings fields are filled as LoadIniSetting says then.
    void DataModuleCreate(const std::string& dataDirOverride = {});
    // The program's four-part version, major.minor.release.build.
    static std::string GetBuildInfo();

    // ---- Rule file (data_module.cpp, by rules/rule_file.h) ----
    // AppRuleFileName when it exists, otherwise the default rule file installed
    // with the program.
    std::string RuleFileToRead() const;
    // A rule file that cannot be read is logged and lists no rule.
    void GetRuleList(std::vector<std::string>& RuleSections) const;
    // The rule's five keys; a missing rule, key or file gives the defaults. Raises
    // EIniReadError when the rule file exists but cannot be read: running a named
    // rule without it would encrypt what the rule says to leave alone.
    TRuleValues GetRuleValue(const std::string& Section) const;
    // The rule at Place (its index in GetRuleList's list), which holds the rule
    // chosen there even when an earlier section has the same name. Raises
    // ERuleError when the section at Place is no longer named Section (the file
    // changed since the rule was chosen), and EIniReadError as GetRuleValue does.
    TRuleValues GetRuleValueAt(std::size_t Place, const std::string& Section) const;

    // ---- Password generator ----
    // A password as long as the key in bytes from the enabled classes; empty
    // when KeyBitIdx is outside 0 to 2 or no class is enabled.
    TSecretString GetPassword() const;
    static TSecretString MakePassword(std::int32_t count, bool lowEnabled, bool upperEnabled,
                                      bool numEnabled);

    // ==== File encryption (data_module.cpp: files/ and batch/ do the work) ====

    // The IV text of every file transform; CBC chains every file (and every Fast
    // head) from it afresh.
    static constexpr std::string_view AESInitVector = kAESInitVector;

    // The four single-file transforms. The output is written to a temporary file in
    // the destination's folder and renamed onto DestFileName only when complete;
    // on failure or cancel nothing is left and an older DestFileName survives.
    // Return false when OnProgress cancelled the run, true when the file is done;
    // every failure raises (the file-open / file-create errors name the file).
    static bool AESEncryptFile(const std::string& SrcFileName, const std::string& DestFileName,
                               std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                               std::string_view IVText, TPaddingMode Padding, TChainingMode Mode,
                               const TAESProgressEvent& OnProgress);
    static bool AESDecryptFile(const std::string& SrcFileName, const std::string& DestFileName,
                               std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                               std::string_view IVText, TPaddingMode Padding, TChainingMode Mode,
                               const TAESProgressEvent& OnProgress);
    // Head only: 16 source bytes through the cipher, the rest copied by the kernel.
    static bool AESEncryptFileFast(const std::string& SrcFileName, const std::string& DestFileName,
                                   std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                                   std::string_view IVText, TPaddingMode Padding, TChainingMode Mode);
    // Takes a 32-byte head under PKCS7Padding and a 16-byte head under ZeroPadding.
    static bool AESDecryptFileFast(const std::string& SrcFileName, const std::string& DestFileName,
                                   std::string_view KeyText, TKeyEncoding KeyEncoding, TKeySize KeySize,
                                   std::string_view IVText, TPaddingMode Padding, TChainingMode Mode);

    // The extension a file's leading bytes deserve (".zip", ...), or empty.
    static void GetFileExtByHeader(const std::string& FileName, std::string& Ext);
    // The stream's bytes as upper-case hex, two digits a byte (ToHex over a stream).
    static void StreamToHex(const MemoryStream& Stream, std::string& Hex);

    // The output name of one file added on its own or under SrcPath (its base
    // folder), with the same rules as a batch: inside DestPath, never the source.
    // Creates the output's folder when missing.
    void GetDestFileName(const std::string& FileName, const std::string& SrcPath, const std::string& DestPath,
                         std::string& DestFileName) const;

    // The batches as the program's documents name them: the settings fields and
    // the rule RuleSection taken now (MakeBatchSettings), then RunBatch, on this
    // thread. An empty RuleSection runs without a rule (every file, whole, unless
    // Options says otherwise). A rule that cannot be run raises ERuleError before
    // any file is touched; the list variants raise the error of the file they stop
    // at. After a batch that raised nothing, FileStat holds its counts (for a
    // cancelled batch, those of the rows done).
    TBatchOutcome EncryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                               const std::string& Key, const std::string& RuleSection, TFileStat& FileStat,
                               TBatchObserver* Observer = nullptr, const TBatchOptions& Options = {}) const;
    TBatchOutcome DecryptFiles(const std::vector<TFileRow>& FileLstItems, const std::string& DestPath,
                               const std::string& Key, const std::string& RuleSection, TFileStat& FileStat,
                               TBatchObserver* Observer = nullptr, const TBatchOptions& Options = {}) const;

    // MD5 of the whole file as 32 upper-case hex digits; empty when hashing failed.
    // Raises the file-open error when the file cannot be opened.
    std::string GetFileMD5(const std::string& FileName) const;
    // ==== end of file encryption ====

private:
    std::string AUInfoFileURL;
};

// The batch settings of the data module's fields and of the rule RuleSection as
// they are now (see the free MakeBatchSettings), the rule read at Options.RulePlace
// when given. Call it on the thread that owns the data module.
TBatchSettings MakeBatchSettings(const TDMCommon& Module, const std::string& RuleSection,
                                 const TBatchOptions& Options = {});

}  // namespace larkvault
