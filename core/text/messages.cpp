/*
 * Keeps every user-facing text under a key, with built-in English and a current text that a
 * language may replace. kBuiltInMessages fixes each key's index and English; MessageTable holds
 * the current texts at the same indexes behind a reader-writer lock. A lookup finds the index by
 * scanning the built-in table, then reads the current text under a shared lock. SetMessageText
 * takes effect only after RegisterLanguageStrings, and ResetMessageTexts brings the English back.
 */
#include "core/text/messages.h"

#include <array>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "log/log.h"

namespace larkvault {

namespace {

// Both views point at string literals, so the table owns no storage and can be constexpr.
struct BuiltInMessage {
    std::string_view key;
    std::string_view text;
};

// An entry's position is its index into MessageTable::current and its place in MessageKeys.
// IndexOf takes the first match, so a key listed twice is only ever found at its first place. A
// key constant without an entry here counts as unknown.
constexpr std::array kBuiltInMessages = {
    BuiltInMessage{SCnLangWarning, "Warning"},
    BuiltInMessage{SCnLangInformation, "Information"},
    BuiltInMessage{SCnLangDecrypt, "Decrypt"},
    BuiltInMessage{SCnLangDecrypted, "Decrypted"},
    BuiltInMessage{SCnLangUndecrypted, "Undecrypted"},
    BuiltInMessage{SCnLangEncrypt, "Encrypt"},
    BuiltInMessage{SCnLangEncrypted, "Encrypted"},
    BuiltInMessage{SCnLangUnencrypted, "Unencrypted"},
    BuiltInMessage{SCnLangWnRestoreSetting, "Do you want to restore the initial settings?"},
    BuiltInMessage{SCnLangInfoEnterPsw, "Please enter a password!"},
    BuiltInMessage{SCnLangInfoInputSuffix, "Please input file suffix!"},
    BuiltInMessage{SCnLangInfoNotExceed, "Suffix character should not exceed 8"},
    BuiltInMessage{SCnLangInfoNoDir, "Please select a file directory!"},
    BuiltInMessage{SCnLangInfoDirNotExists, "Please select a valid directory!"},
    BuiltInMessage{SCnLangFmtTaskMsg, "Completed/Total: %d/%d"},
    BuiltInMessage{SCnLangFmtFileMsg, "Current File: %s"},
    BuiltInMessage{SCnLangFmtFileMsgMore, "Current File: %s (+%d more)"},
    BuiltInMessage{SCnLangDecryptProgress, "Decrypt Progress"},
    BuiltInMessage{SCnLangStatusDecrypted, "Decrypted"},
    BuiltInMessage{SCnLangStatusUndecrypt, "Undecrypt"},
    BuiltInMessage{SCnLangStatusIgnored, "Ignored"},
    BuiltInMessage{SCnLangEncryptProgress, "Encrypt Progress"},
    BuiltInMessage{SCnLangStatusEncrypted, "Encrypted"},
    BuiltInMessage{SCnLangStatusUnencrypt, "Unencrypt"},
    BuiltInMessage{SCnLangErrRuleEmptyEntry, "Rule \"%s\": empty entry in EncryptFileType"},
    BuiltInMessage{SCnLangErrRuleBadMethod, "Rule \"%s\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
    BuiltInMessage{SCnLangErrRuleBadReplacement,
                   "Rule \"%s\": a replacement extension in EncryptFileType holds \"/\", \"..\" or NUL"},
    BuiltInMessage{
        SCnLangErrRuleMoved,
        "The rule file has changed: rule \"%s\" is no longer where it was chosen; choose the rule again"},
    BuiltInMessage{SCnLangErrWrongPassword, "Wrong password or cipher settings"},
    BuiltInMessage{SCnLangWnSettingsProblem, "Settings file: %s"},
    BuiltInMessage{SCnLangWnSettingsNotSaved,
                   "Settings cannot be saved (%s); changes are lost when the program closes."},
    BuiltInMessage{SCnLangFmtNotDone, "%d file(s) not done"},
    BuiltInMessage{SCnLangWnReplace, "%d output file(s) already exist in %s. Replace them?"},
    BuiltInMessage{SCnLangFmtKeptExisting, "%s exists already and was kept; the restored file is %s"},
    BuiltInMessage{SCnLangInfoSuffixFolder, "A file name suffix must not contain \"/\"!"},
    BuiltInMessage{SCnLangFmtKeyBytes, "A %d-bit key uses the first %d bytes of the password"},
    BuiltInMessage{SCnLangFmtPswCut, "The password has %d bytes; the %d-bit key uses only the first %d"},
    BuiltInMessage{SCnLangFmtPswPadded,
                   "The password has %d bytes; the %d-bit key fills the other %d with zeros"},
    BuiltInMessage{SCnLangStrengthWeak, "Weak"},
    BuiltInMessage{SCnLangStrengthFair, "Fair"},
    BuiltInMessage{SCnLangStrengthGood, "Good"},
    BuiltInMessage{SCnLangStrengthStrong, "Strong"},
    BuiltInMessage{SCnLangFmtStrength, "Password strength: %s (%d bits)"},
    BuiltInMessage{SCnLangFmtUpdateAvailable, "Version %s is available"},
    BuiltInMessage{SCnLangFileTypeNone, "File"},
    BuiltInMessage{SCnLangFmtFileTypeOf, "%s File"},
    BuiltInMessage{SCnLangFmtCannotOpenFile, "Cannot open file \"%s\". %s"},
    BuiltInMessage{SCnLangFmtCannotReadSize, "Cannot read the size of file \"%s\". %s"},
    BuiltInMessage{SCnLangFmtIsFolder, "\"%s\" is a folder, not a file."},
    BuiltInMessage{SCnLangOutputFolder, "Output folder"},
    BuiltInMessage{SCnLangAddFiles, "Add Files"},
    BuiltInMessage{SCnLangInfoNothingToPreview, "The list is empty: there is nothing to preview."},
    BuiltInMessage{SCnLangErrUnexpected, "An unexpected error occurred; the details are in the log."},
    BuiltInMessage{
        SCnLangInfoNoPswChars,
        "No password was generated: the settings allow none of its characters (upper-case letters, "
        "lower-case letters and digits are all off)."},
    BuiltInMessage{
        SCnLangFmtNoPswKeyBit,
        "No password was generated: the key size in the settings (KeyBit=%d) is none of 128, 192 and "
        "256 bit."},
    BuiltInMessage{SCnLangFmtNotAdded, "%d file(s) could not be added:"},
    BuiltInMessage{SCnLangFmtMoreNotAdded, "... and %d more (see the log)."},
    BuiltInMessage{SCnLangNoSecretStore, "this system has none"},
    BuiltInMessage{SCnLangFmtCannotRemember,
                   "The password cannot be remembered: no secret store is available (%s)."},
    BuiltInMessage{SCnLangPlanCopy, "Copy"},
    BuiltInMessage{SCnLangPlanDecryptByContent, "Decrypt, extension by content"},
    BuiltInMessage{SCnLangFmtPlanFast, "%s (fast)"},
    BuiltInMessage{SCnLangPlanReplaces, "Replaces a file"},
    BuiltInMessage{SCnLangPlanReplacesHint,
                   "A file of this name exists in the output folder; the run replaces it."},
    BuiltInMessage{SCnLangFmtOutputFolder, "Output folder: %s"},
    BuiltInMessage{SCnLangPlanning, "Planning..."},
    BuiltInMessage{SCnLangFmtPlanSummary, "%d file(s); nothing is written until you run."},
    BuiltInMessage{SCnLangFmtPlanReplacing, "%d output(s) replace a file that is there now."},
    BuiltInMessage{SCnLangStopping, "Stopping"},
    BuiltInMessage{SCnLangReplace, "&Replace"},
    BuiltInMessage{SCnLangFilterAllFiles, "All File (*)"},
    BuiltInMessage{SCnLangFmtRateLine, "%s/s, %s left"},
    BuiltInMessage{SCnLangRuleWholeMeaning, "Whole encrypts every byte of each file."},
    BuiltInMessage{SCnLangRuleFastMeaning,
                   "Fast encrypts only the first 16 bytes of each file; the rest stays readable."},
    BuiltInMessage{SCnLangChecksumComputing, "Computing\u2026"},
    BuiltInMessage{SCnLangChecksumCancelled, "Cancelled: no checksum was computed."},
    BuiltInMessage{SCnLangFmtChecksumFailed, "The checksum could not be computed: %s"},
    BuiltInMessage{SCnLangFmtChecksumNoFile, "The file no longer exists: %s"},
    BuiltInMessage{SCnLangFmtQtVersion, "Qt %s"},
    BuiltInMessage{SCnLangHintEnterToEncrypt, "Type the password, then Enter encrypts the list"},
    BuiltInMessage{SCnLangHintEnterToDecrypt, "Type the password, then Enter decrypts the list"},
    BuiltInMessage{SCnLangFileManagerEncrypt, "Encrypt with Lark Vault"},
    BuiltInMessage{SCnLangFileManagerDecrypt, "Decrypt with Lark Vault"},
    BuiltInMessage{SCnLangFmtManualMissing, "The manual is not installed: %s is missing."},
    BuiltInMessage{SCnLangFmtCannotOpenLink, "No browser could be started to open %s"},
    BuiltInMessage{SCnLangFmtRowsFailed, "%d file(s) failed or were not done."},
    BuiltInMessage{SCnLangSaveReport, "Save Report"},
    BuiltInMessage{SCnLangFilterCsvFiles, "CSV File (*.csv)"},
};

// A batch on its worker thread reads messages while the window may apply a
// language, so the current texts sit behind a reader-writer lock.
struct MessageTable {
    // Shared for Msg and MessageKeys, exclusive for RegisterLanguageStrings, SetMessageText and
    // ResetMessageTexts.
    std::shared_mutex mutex;
    // Set by RegisterLanguageStrings and never cleared: before it, MessageKeys gives no keys and
    // SetMessageText drops every text.
    bool registered = false;
    // Always as long as kBuiltInMessages: ResetTexts rebuilds it whole and SetMessageText only
    // overwrites one slot, so any index from IndexOf is in range.
    std::vector<std::string> current;  // in the order of BuiltInMessages

    // Starts with the English texts, so Msg works before any language is applied.
    MessageTable() { ResetTexts(); }

    void ResetTexts() {
        // Cleared and refilled, which restores the size as well as every text.
        current.clear();
        for (const BuiltInMessage& message : kBuiltInMessages) {
            current.emplace_back(message.text);
        }
    }
};

// The function-local static is built once, on first call, even when threads reach it at the same
// time.
MessageTable& Table() {
    // Never destroyed, so that objects torn down at exit may still fetch texts.
    static MessageTable* const kTable = new MessageTable();
    return *kTable;
}

// A linear scan with no lock, since the built-in table never changes: SCnLangDecrypt, third in the
// table, gives index 2.
std::optional<std::size_t> IndexOf(std::string_view key) {
    for (std::size_t i = 0; i < kBuiltInMessages.size(); ++i) {
        if (kBuiltInMessages[i].key == key) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

// Only sets the flag; the texts have been in place since the table was built.
void RegisterLanguageStrings() {
    MessageTable& table = Table();
    const std::unique_lock lock(table.mutex);
    table.registered = true;
}

std::string Msg(std::string_view key) {
    const auto index = IndexOf(key);
    // An unknown key returns before the table and its lock are touched.
    if (!index) {
        return std::string(key);
    }
    MessageTable& table = Table();
    const std::shared_lock lock(table.mutex);
    // A copy is returned while the shared lock is held, so a later SetMessageText cannot change
    // what the caller has.
    return table.current[*index];
}

std::string FormatMsg(std::string_view key, std::initializer_list<FormatArg> args) {
    const std::string text = Msg(key);
    // The current text is tried first. When FormatText throws EFormatError, the built-in English
    // is tried with the same args, and if that fails too, it is returned unfilled.
    try {
        return FormatText(text, args);
    } catch (const EFormatError&) {
        // Language files are outside input: a translation may not fit its arguments.
        Log().WarnFmt("FormatMsg: text does not fit its arguments, key=%s", {key});
    }
    // For an unknown key Msg already gave the key itself, so this second try formats the key
    // again.
    const auto index = IndexOf(key);
    const std::string_view builtIn = index ? kBuiltInMessages[*index].text : key;
    try {
        return FormatText(builtIn, args);
    } catch (const EFormatError&) {
        // Only EFormatError is caught; any other exception from FormatText still reaches the
        // caller.
        return std::string(builtIn);
    }
}

std::vector<std::string> MessageKeys() {
    MessageTable& table = Table();
    const std::shared_lock lock(table.mutex);
    std::vector<std::string> keys;
    // Keys come from the built-in table, not from current, so they and their order do not depend
    // on the language.
    if (table.registered) {
        keys.reserve(kBuiltInMessages.size());
        for (const BuiltInMessage& message : kBuiltInMessages) {
            keys.emplace_back(message.key);
        }
    }
    return keys;
}

// A text for a registered key stays current until the next SetMessageText or ResetMessageTexts for
// it.
void SetMessageText(std::string_view key, std::string text) {
    const auto index = IndexOf(key);
    // An unknown key returns before any lock is taken.
    if (!index) {
        return;
    }
    MessageTable& table = Table();
    const std::unique_lock lock(table.mutex);
    // Checked under the exclusive lock, so registration and this write never interleave.
    if (table.registered) {
        table.current[*index] = std::move(text);
    }
}

std::string_view BuiltInMsg(std::string_view key) {
    const auto index = IndexOf(key);
    // Needs no lock: it reads only the built-in table, and the view points at a string literal
    // that lasts the whole program.
    return index ? kBuiltInMessages[*index].text : std::string_view();
}

void ResetMessageTexts() {
    MessageTable& table = Table();
    const std::unique_lock lock(table.mutex);
    // registered stays as it is, so SetMessageText still works after a reset.
    table.ResetTexts();
}

}  // namespace larkvault
