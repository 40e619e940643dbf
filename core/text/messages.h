#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "log/format.h"

namespace larkvault {

// Keys of the messages: every text that code (not a window) shows to the user.
// The key is also the name a language file gives the message.
inline constexpr std::string_view SCnLangWarning = "SCnLangWarning";
inline constexpr std::string_view SCnLangInformation = "SCnLangInformation";
inline constexpr std::string_view SCnLangDecrypt = "SCnLangDecrypt";
inline constexpr std::string_view SCnLangDecrypted = "SCnLangDecrypted";
inline constexpr std::string_view SCnLangUndecrypted = "SCnLangUndecrypted";
inline constexpr std::string_view SCnLangEncrypt = "SCnLangEncrypt";
inline constexpr std::string_view SCnLangEncrypted = "SCnLangEncrypted";
inline constexpr std::string_view SCnLangUnencrypted = "SCnLangUnencrypted";
inline constexpr std::string_view SCnLangWnRestoreSetting = "SCnLangWnRestoreSetting";
inline constexpr std::string_view SCnLangInfoEnterPsw = "SCnLangInfoEnterPsw";
inline constexpr std::string_view SCnLangInfoInputSuffix = "SCnLangInfoInputSuffix";
inline constexpr std::string_view SCnLangInfoNotExceed = "SCnLangInfoNotExceed";
inline constexpr std::string_view SCnLangInfoNoDir = "SCnLangInfoNoDir";
inline constexpr std::string_view SCnLangInfoDirNotExists = "SCnLangInfoDirNotExists";
inline constexpr std::string_view SCnLangFmtTaskMsg = "SCnLangFmtTaskMsg";
inline constexpr std::string_view SCnLangFmtFileMsg = "SCnLangFmtFileMsg";
// The file line while rows run beside each other: the first unfinished and how many more run.
inline constexpr std::string_view SCnLangFmtFileMsgMore = "SCnLangFmtFileMsgMore";
inline constexpr std::string_view SCnLangDecryptProgress = "SCnLangDecryptProgress";
inline constexpr std::string_view SCnLangStatusDecrypted = "SCnLangStatusDecrypted";
inline constexpr std::string_view SCnLangStatusUndecrypt = "SCnLangStatusUndecrypt";
inline constexpr std::string_view SCnLangStatusIgnored = "SCnLangStatusIgnored";
inline constexpr std::string_view SCnLangEncryptProgress = "SCnLangEncryptProgress";
inline constexpr std::string_view SCnLangStatusEncrypted = "SCnLangStatusEncrypted";
inline constexpr std::string_view SCnLangStatusUnencrypt = "SCnLangStatusUnencrypt";
inline constexpr std::string_view SCnLangErrRuleEmptyEntry = "SCnLangErrRuleEmptyEntry";
inline constexpr std::string_view SCnLangErrRuleBadMethod = "SCnLangErrRuleBadMethod";
inline constexpr std::string_view SCnLangErrRuleBadReplacement = "SCnLangErrRuleBadReplacement";
inline constexpr std::string_view SCnLangErrRuleMoved = "SCnLangErrRuleMoved";
inline constexpr std::string_view SCnLangErrWrongPassword = "SCnLangErrWrongPassword";
inline constexpr std::string_view SCnLangWnSettingsProblem = "SCnLangWnSettingsProblem";
inline constexpr std::string_view SCnLangWnSettingsNotSaved = "SCnLangWnSettingsNotSaved";
inline constexpr std::string_view SCnLangFmtNotDone = "SCnLangFmtNotDone";
inline constexpr std::string_view SCnLangWnReplace = "SCnLangWnReplace";
inline constexpr std::string_view SCnLangFmtKeptExisting = "SCnLangFmtKeptExisting";
inline constexpr std::string_view SCnLangInfoSuffixFolder = "SCnLangInfoSuffixFolder";
inline constexpr std::string_view SCnLangFmtKeyBytes = "SCnLangFmtKeyBytes";
inline constexpr std::string_view SCnLangFmtPswCut = "SCnLangFmtPswCut";
inline constexpr std::string_view SCnLangFmtPswPadded = "SCnLangFmtPswPadded";
inline constexpr std::string_view SCnLangStrengthWeak = "SCnLangStrengthWeak";
inline constexpr std::string_view SCnLangStrengthFair = "SCnLangStrengthFair";
inline constexpr std::string_view SCnLangStrengthGood = "SCnLangStrengthGood";
inline constexpr std::string_view SCnLangStrengthStrong = "SCnLangStrengthStrong";
inline constexpr std::string_view SCnLangFmtStrength = "SCnLangFmtStrength";
inline constexpr std::string_view SCnLangFmtUpdateAvailable = "SCnLangFmtUpdateAvailable";
inline constexpr std::string_view SCnLangFileTypeNone = "SCnLangFileTypeNone";
inline constexpr std::string_view SCnLangFmtFileTypeOf = "SCnLangFmtFileTypeOf";
inline constexpr std::string_view SCnLangFmtCannotOpenFile = "SCnLangFmtCannotOpenFile";
inline constexpr std::string_view SCnLangFmtCannotReadSize = "SCnLangFmtCannotReadSize";
inline constexpr std::string_view SCnLangFmtIsFolder = "SCnLangFmtIsFolder";
inline constexpr std::string_view SCnLangOutputFolder = "SCnLangOutputFolder";
inline constexpr std::string_view SCnLangAddFiles = "SCnLangAddFiles";
inline constexpr std::string_view SCnLangInfoNothingToPreview = "SCnLangInfoNothingToPreview";
inline constexpr std::string_view SCnLangErrUnexpected = "SCnLangErrUnexpected";
inline constexpr std::string_view SCnLangInfoNoPswChars = "SCnLangInfoNoPswChars";
inline constexpr std::string_view SCnLangFmtNoPswKeyBit = "SCnLangFmtNoPswKeyBit";
inline constexpr std::string_view SCnLangFmtNotAdded = "SCnLangFmtNotAdded";
inline constexpr std::string_view SCnLangFmtMoreNotAdded = "SCnLangFmtMoreNotAdded";
inline constexpr std::string_view SCnLangNoSecretStore = "SCnLangNoSecretStore";
inline constexpr std::string_view SCnLangFmtCannotRemember = "SCnLangFmtCannotRemember";
inline constexpr std::string_view SCnLangPlanCopy = "SCnLangPlanCopy";
inline constexpr std::string_view SCnLangPlanDecryptByContent = "SCnLangPlanDecryptByContent";
inline constexpr std::string_view SCnLangFmtPlanFast = "SCnLangFmtPlanFast";
inline constexpr std::string_view SCnLangPlanReplaces = "SCnLangPlanReplaces";
inline constexpr std::string_view SCnLangPlanReplacesHint = "SCnLangPlanReplacesHint";
inline constexpr std::string_view SCnLangFmtOutputFolder = "SCnLangFmtOutputFolder";
inline constexpr std::string_view SCnLangPlanning = "SCnLangPlanning";
inline constexpr std::string_view SCnLangFmtPlanSummary = "SCnLangFmtPlanSummary";
inline constexpr std::string_view SCnLangFmtPlanReplacing = "SCnLangFmtPlanReplacing";
inline constexpr std::string_view SCnLangStopping = "SCnLangStopping";
inline constexpr std::string_view SCnLangReplace = "SCnLangReplace";
inline constexpr std::string_view SCnLangFilterAllFiles = "SCnLangFilterAllFiles";
inline constexpr std::string_view SCnLangFmtRateLine = "SCnLangFmtRateLine";
inline constexpr std::string_view SCnLangRuleWholeMeaning = "SCnLangRuleWholeMeaning";
inline constexpr std::string_view SCnLangRuleFastMeaning = "SCnLangRuleFastMeaning";
inline constexpr std::string_view SCnLangChecksumComputing = "SCnLangChecksumComputing";
inline constexpr std::string_view SCnLangChecksumCancelled = "SCnLangChecksumCancelled";
inline constexpr std::string_view SCnLangFmtChecksumFailed = "SCnLangFmtChecksumFailed";
inline constexpr std::string_view SCnLangFmtChecksumNoFile = "SCnLangFmtChecksumNoFile";
inline constexpr std::string_view SCnLangFmtQtVersion = "SCnLangFmtQtVersion";
inline constexpr std::string_view SCnLangHintEnterToEncrypt = "SCnLangHintEnterToEncrypt";
inline constexpr std::string_view SCnLangHintEnterToDecrypt = "SCnLangHintEnterToDecrypt";
// The file managers' right-click items; their menus read these from the
// installed language files.
inline constexpr std::string_view SCnLangFileManagerEncrypt = "SCnLangFileManagerEncrypt";
inline constexpr std::string_view SCnLangFileManagerDecrypt = "SCnLangFileManagerDecrypt";
inline constexpr std::string_view SCnLangFmtManualMissing = "SCnLangFmtManualMissing";
inline constexpr std::string_view SCnLangFmtCannotOpenLink = "SCnLangFmtCannotOpenLink";
inline constexpr std::string_view SCnLangFmtRowsFailed = "SCnLangFmtRowsFailed";
inline constexpr std::string_view SCnLangSaveReport = "SCnLangSaveReport";
inline constexpr std::string_view SCnLangFilterCsvFiles = "SCnLangFilterCsvFiles";

// Makes every message known to the language manager, in table order. Calling it
// again changes nothing.
void RegisterLanguageStrings();

// The current text of a message. Fetch it at the moment of use, never keep it: a
// language applied later must reach every later message. An unknown key comes
// back as itself, so the slip shows on screen instead of crashing.
std::string Msg(std::string_view key);

// The current text of a format message filled with args. A translated text whose
// placeholders do not fit args gives way to the built-in English text.
std::string FormatMsg(std::string_view key, std::initializer_list<FormatArg> args);

// For the language manager: the registered keys in table order (none before
// RegisterLanguageStrings), and the replacement of a registered message's text.
std::vector<std::string> MessageKeys();
void SetMessageText(std::string_view key, std::string text);

// The built-in English text of a message; empty for a key that is none.
std::string_view BuiltInMsg(std::string_view key);

// Every message back to its built-in English text.
void ResetMessageTexts();

}  // namespace larkvault
