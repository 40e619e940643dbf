/*
 * Tests the message table that maps keys to display texts. Each key is registered in a fixed order
 * with a built-in English text, and SetMessageText changes only what Msg returns for that one key,
 * while BuiltInMsg keeps the English. Unknown keys show themselves and cannot be added. FormatMsg
 * falls back to the English text, and logs a line, when a translation's placeholders do not fit
 * the arguments. The fixture points the log at a scratch folder and resets all texts before and
 * after each test, so no translation carries over into the next test.
 */
#include "core/text/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "log/log.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

class MessagesTest : public ::testing::Test {
protected:
    // The log folder is set first, so any warning written while registering or resetting lands in
    // this test's scratch folder and shows in LogText.
    void SetUp() override {
        Log().SetLogDir(m_logs.Path().string());
        RegisterLanguageStrings();
        ResetMessageTexts();
    }
    // Translations are reset so the next test starts from the English texts. The log folder is
    // cleared here, which runs before m_logs and its folder are destroyed.
    void TearDown() override {
        ResetMessageTexts();
        Log().SetLogDir("");
    }

    // An empty current file name gives an empty string instead of an attempt to read a file that
    // is not there.
    std::string LogText() const {
        const std::string file = Log().CurrentFileName();
        return file.empty() ? std::string() : test::ReadFileBytes(file);
    }

    // Receives the log files of one test, so counting log lines sees only what that test wrote.
    test::TScratchFolder m_logs;
};

TEST_F(MessagesTest, RegisteredInTableOrderWithBuiltInEnglishTexts) {
    struct Expected {
        std::string_view key;
        const char* text;
    };
    // This list must stay in registration order: MessageKeys is compared with it as a whole, so a
    // key added out of place or left out fails the test as well as a changed text.
    const std::vector<Expected> table = {
        {SCnLangWarning, "Warning"},
        {SCnLangInformation, "Information"},
        {SCnLangDecrypt, "Decrypt"},
        {SCnLangDecrypted, "Decrypted"},
        {SCnLangUndecrypted, "Undecrypted"},
        {SCnLangEncrypt, "Encrypt"},
        {SCnLangEncrypted, "Encrypted"},
        {SCnLangUnencrypted, "Unencrypted"},
        {SCnLangWnRestoreSetting, "Do you want to restore the initial settings?"},
        {SCnLangInfoEnterPsw, "Please enter a password!"},
        {SCnLangInfoInputSuffix, "Please input file suffix!"},
        {SCnLangInfoNotExceed, "Suffix character should not exceed 8"},
        {SCnLangInfoNoDir, "Please select a file directory!"},
        {SCnLangInfoDirNotExists, "Please select a valid directory!"},
        {SCnLangFmtTaskMsg, "Completed/Total: %d/%d"},
        {SCnLangFmtFileMsg, "Current File: %s"},
        {SCnLangFmtFileMsgMore, "Current File: %s (+%d more)"},
        {SCnLangDecryptProgress, "Decrypt Progress"},
        {SCnLangStatusDecrypted, "Decrypted"},
        {SCnLangStatusUndecrypt, "Undecrypt"},
        {SCnLangStatusIgnored, "Ignored"},
        {SCnLangEncryptProgress, "Encrypt Progress"},
        {SCnLangStatusEncrypted, "Encrypted"},
        {SCnLangStatusUnencrypt, "Unencrypt"},
        {SCnLangErrRuleEmptyEntry, "Rule \"%s\": empty entry in EncryptFileType"},
        {SCnLangErrRuleBadMethod, "Rule \"%s\": EncryptMethod must be 0 (Whole) or 1 (Fast)"},
        {SCnLangErrRuleBadReplacement,
         "Rule \"%s\": a replacement extension in EncryptFileType holds \"/\", \"..\" or NUL"},
        {SCnLangErrRuleMoved,
         "The rule file has changed: rule \"%s\" is no longer where it was chosen; choose the rule again"},
        {SCnLangErrWrongPassword, "Wrong password or cipher settings"},
        {SCnLangWnSettingsProblem, "Settings file: %s"},
        {SCnLangWnSettingsNotSaved,
         "Settings cannot be saved (%s); changes are lost when the program closes."},
        {SCnLangFmtNotDone, "%d file(s) not done"},
        {SCnLangWnReplace, "%d output file(s) already exist in %s. Replace them?"},
        {SCnLangFmtKeptExisting, "%s exists already and was kept; the restored file is %s"},
        {SCnLangInfoSuffixFolder, "A file name suffix must not contain \"/\"!"},
        {SCnLangFmtKeyBytes, "A %d-bit key uses the first %d bytes of the password"},
        {SCnLangFmtPswCut, "The password has %d bytes; the %d-bit key uses only the first %d"},
        {SCnLangFmtPswPadded, "The password has %d bytes; the %d-bit key fills the other %d with zeros"},
        {SCnLangStrengthWeak, "Weak"},
        {SCnLangStrengthFair, "Fair"},
        {SCnLangStrengthGood, "Good"},
        {SCnLangStrengthStrong, "Strong"},
        {SCnLangFmtStrength, "Password strength: %s (%d bits)"},
        {SCnLangFmtUpdateAvailable, "Version %s is available"},
        {SCnLangFileTypeNone, "File"},
        {SCnLangFmtFileTypeOf, "%s File"},
        {SCnLangFmtCannotOpenFile, "Cannot open file \"%s\". %s"},
        {SCnLangFmtCannotReadSize, "Cannot read the size of file \"%s\". %s"},
        {SCnLangFmtIsFolder, "\"%s\" is a folder, not a file."},
        {SCnLangOutputFolder, "Output folder"},
        {SCnLangAddFiles, "Add Files"},
        {SCnLangInfoNothingToPreview, "The list is empty: there is nothing to preview."},
        {SCnLangErrUnexpected, "An unexpected error occurred; the details are in the log."},
        {SCnLangInfoNoPswChars,
         "No password was generated: the settings allow none of its characters (upper-case letters, "
         "lower-case "
         "letters and digits are all off)."},
        {SCnLangFmtNoPswKeyBit,
         "No password was generated: the key size in the settings (KeyBit=%d) is none of 128, 192 and 256 "
         "bit."},
        {SCnLangFmtNotAdded, "%d file(s) could not be added:"},
        {SCnLangFmtMoreNotAdded, "... and %d more (see the log)."},
        {SCnLangNoSecretStore, "this system has none"},
        {SCnLangFmtCannotRemember, "The password cannot be remembered: no secret store is available (%s)."},
        {SCnLangPlanCopy, "Copy"},
        {SCnLangPlanDecryptByContent, "Decrypt, extension by content"},
        {SCnLangFmtPlanFast, "%s (fast)"},
        {SCnLangPlanReplaces, "Replaces a file"},
        {SCnLangPlanReplacesHint, "A file of this name exists in the output folder; the run replaces it."},
        {SCnLangFmtOutputFolder, "Output folder: %s"},
        {SCnLangPlanning, "Planning..."},
        {SCnLangFmtPlanSummary, "%d file(s); nothing is written until you run."},
        {SCnLangFmtPlanReplacing, "%d output(s) replace a file that is there now."},
        {SCnLangStopping, "Stopping"},
        {SCnLangReplace, "&Replace"},
        {SCnLangFilterAllFiles, "All File (*)"},
        {SCnLangFmtRateLine, "%s/s, %s left"},
        {SCnLangRuleWholeMeaning, "Whole encrypts every byte of each file."},
        {SCnLangRuleFastMeaning,
         "Fast encrypts only the first 16 bytes of each file; the rest stays readable."},
        {SCnLangChecksumComputing, "Computing\u2026"},
        {SCnLangChecksumCancelled, "Cancelled: no checksum was computed."},
        {SCnLangFmtChecksumFailed, "The checksum could not be computed: %s"},
        {SCnLangFmtChecksumNoFile, "The file no longer exists: %s"},
        {SCnLangFmtQtVersion, "Qt %s"},
        {SCnLangHintEnterToEncrypt, "Type the password, then Enter encrypts the list"},
        {SCnLangHintEnterToDecrypt, "Type the password, then Enter decrypts the list"},
        {SCnLangFileManagerEncrypt, "Encrypt with Lark Vault"},
        {SCnLangFileManagerDecrypt, "Decrypt with Lark Vault"},
        {SCnLangFmtManualMissing, "The manual is not installed: %s is missing."},
        {SCnLangFmtCannotOpenLink, "No browser could be started to open %s"},
        {SCnLangFmtRowsFailed, "%d file(s) failed or were not done."},
        {SCnLangSaveReport, "Save Report"},
        {SCnLangFilterCsvFiles, "CSV File (*.csv)"},
    };
    // SetUp has already registered once, so this call is the second; a duplicate key would make
    // MessageKeys longer than expectedKeys.
    RegisterLanguageStrings();  // a second registration adds nothing

    std::vector<std::string> expectedKeys;
    for (const Expected& message : table) {
        expectedKeys.emplace_back(message.key);
        // The key is streamed into the failure message so a mismatch names its entry.
        EXPECT_EQ(Msg(message.key), message.text) << message.key;
    }
    EXPECT_EQ(MessageKeys(), expectedKeys);
}

// BuiltInMsg ignores translations, and for an unknown key it returns an empty string, unlike Msg,
// which returns the key itself.
TEST_F(MessagesTest, BuiltInTextStaysUnderATranslation) {
    SetMessageText(SCnLangFmtFileMsg, "当前文件：%s");
    EXPECT_EQ(BuiltInMsg(SCnLangFmtFileMsg), "Current File: %s");
    EXPECT_EQ(BuiltInMsg("SCnLangNoSuchKey"), "");
}

// Translations are stored per key, not per text: two keys whose English text is the same change
// independently.
TEST_F(MessagesTest, TranslationReachesTheNextFetchOfThatKeyOnly) {
    SetMessageText(SCnLangStatusEncrypted, "已加密");
    SetMessageText(SCnLangStatusIgnored, "已忽略");

    EXPECT_EQ(Msg(SCnLangStatusEncrypted), "已加密");
    EXPECT_EQ(Msg(SCnLangStatusIgnored), "已忽略");
    // Same built-in text, translated separately.
    EXPECT_EQ(Msg(SCnLangEncrypted), "Encrypted");

    // Resetting drops every translation, so the translated key returns to its built-in text.
    ResetMessageTexts();
    EXPECT_EQ(Msg(SCnLangStatusEncrypted), "Encrypted");
}

// SetMessageText on an unregistered key neither stores a text nor adds the key, so the key list
// before and after is the same.
TEST_F(MessagesTest, UnknownKeyShowsItselfAndCannotBeAdded) {
    const std::vector<std::string> keys = MessageKeys();
    SetMessageText("SCnLangNoSuchKey", "text");
    EXPECT_EQ(Msg("SCnLangNoSuchKey"), "SCnLangNoSuchKey");
    EXPECT_EQ(MessageKeys(), keys);
}

TEST_F(MessagesTest, FormatMessageFallsBackToEnglishWhenTheTranslationDoesNotFit) {
    struct Case {
        const char* name;
        const char* translation;
        std::string expected;
    };
    // Every case formats the ints 3 and 10. "%d of %d done" fits because it still has exactly two
    // int placeholders, though its words differ. Wrong types (%s), wrong counts, %n, a huge width
    // and a cut-off % all fall back to the English "Completed/Total: 3/10".
    const std::vector<Case> cases = {
        {"fitting translation", "已完成/总数: %d/%d", "已完成/总数: 3/10"},
        {"reordered text", "%d of %d done", "3 of 10 done"},
        {"text placeholders", "%s/%s", "Completed/Total: 3/10"},
        {"too few placeholders", "Done: %d", "Completed/Total: 3/10"},
        {"too many placeholders", "%d/%d/%d", "Completed/Total: 3/10"},
        {"pointer write placeholder", "%n%n", "Completed/Total: 3/10"},
        {"huge width", "%999999999d/%d", "Completed/Total: 3/10"},
        {"cut placeholder", "%d/%", "Completed/Total: 3/10"},
    };
    for (const Case& c : cases) {
        // Names the failing case, because all eight cases share one key.
        SCOPED_TRACE(c.name);
        // Each case overwrites the translation of the one before it, so only the current one is in
        // effect.
        SetMessageText(SCnLangFmtTaskMsg, c.translation);
        EXPECT_EQ(FormatMsg(SCnLangFmtTaskMsg, {3, 10}), c.expected);
    }
    // Each misfit translation leaves a line for whoever maintains the language file.
    const std::string log = LogText();
    // Counts every log line that names the key. The search restarts one character past each match,
    // so each line is counted once.
    std::size_t warnings = 0;
    for (std::size_t at = log.find("key=SCnLangFmtTaskMsg"); at != std::string::npos;
         at = log.find("key=SCnLangFmtTaskMsg", at + 1)) {
        ++warnings;
    }
    // Six of the eight cases misfit and each should log one warning, while the two fitting
    // translations log nothing. The whole log is printed on failure.
    EXPECT_EQ(warnings, 6U) << log;
}

TEST_F(MessagesTest, FormatMessageWithBuiltInTexts) {
    // With no translation set, the English texts format directly.
    EXPECT_EQ(FormatMsg(SCnLangFmtTaskMsg, {3, 10}), "Completed/Total: 3/10");
    EXPECT_EQ(FormatMsg(SCnLangFmtFileMsg, {"/home/u/a.txt"}), "Current File: /home/u/a.txt");
    EXPECT_EQ(FormatMsg(SCnLangErrRuleBadMethod, {"Docs"}),
              "Rule \"Docs\": EncryptMethod must be 0 (Whole) or 1 (Fast)");
    // Arguments that fit not even the English text: the text, unfilled, and no crash.
    EXPECT_EQ(FormatMsg(SCnLangFmtFileMsg, {1, 2}), "Current File: %s");
}

TEST_F(MessagesTest, ReadersSeeWholeTextsWhileALanguageIsApplied) {
    const std::string english = "Ignored";
    // Longer than the English text, so a reader copying the text while it is being replaced would
    // get a mix of the two, which counts as torn.
    const std::string chinese = "已忽略 (a longer text, so a torn copy would show)";
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    // Two readers fetch the same key in a loop until the writer finishes.
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::string text = Msg(SCnLangStatusIgnored);
                // Anything other than one of the two whole texts means a reader saw a partly
                // written value.
                if (text != english && text != chinese) {
                    ++torn;
                }
            }
        });
    }
    // 20000 alternating writes, Chinese on even i, give the readers many chances to meet a write
    // in progress.
    for (int i = 0; i < 20000; ++i) {
        SetMessageText(SCnLangStatusIgnored, i % 2 == 0 ? chinese : english);
    }
    // The readers are stopped and joined before torn is checked, so the count is final and no
    // thread outlives the strings it reads.
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace larkvault
