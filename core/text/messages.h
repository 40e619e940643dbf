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
inline constexpr std::string_view SCnLangDecryptProgress = "SCnLangDecryptProgress";
inline constexpr std::string_view SCnLangStatusDecrypted = "SCnLangStatusDecrypted";
inline constexpr std::string_view SCnLangStatusUndecrypt = "SCnLangStatusUndecrypt";
inline constexpr std::string_view SCnLangStatusIgnored = "SCnLangStatusIgnored";
inline constexpr std::string_view SCnLangEncryptProgress = "SCnLangEncryptProgress";
inline constexpr std::string_view SCnLangStatusEncrypted = "SCnLangStatusEncrypted";
inline constexpr std::string_view SCnLangStatusUnencrypt = "SCnLangStatusUnencrypt";
inline constexpr std::string_view SCnLangErrRuleEmptyEntry = "SCnLangErrRuleEmptyEntry";
inline constexpr std::string_view SCnLangErrRuleBadMethod = "SCnLangErrRuleBadMethod";
inline constexpr std::string_view SCnLangErrWrongPassword = "SCnLangErrWrongPassword";
inline constexpr std::string_view SCnLangWnSettingsProblem = "SCnLangWnSettingsProblem";
inline constexpr std::string_view SCnLangWnSettingsNotSaved = "SCnLangWnSettingsNotSaved";
inline constexpr std::string_view SCnLangFmtNotDone = "SCnLangFmtNotDone";
inline constexpr std::string_view SCnLangWnReplace = "SCnLangWnReplace";
inline constexpr std::string_view SCnLangFmtKeptExisting = "SCnLangFmtKeptExisting";
inline constexpr std::string_view SCnLangRuleWholeMeaning = "SCnLangRuleWholeMeaning";
inline constexpr std::string_view SCnLangRuleFastMeaning = "SCnLangRuleFastMeaning";
inline constexpr std::string_view SCnLangChecksumComputing = "SCnLangChecksumComputing";
inline constexpr std::string_view SCnLangChecksumCancelled = "SCnLangChecksumCancelled";
inline constexpr std::string_view SCnLangFmtChecksumFailed = "SCnLangFmtChecksumFailed";
inline constexpr std::string_view SCnLangFmtChecksumNoFile = "SCnLangFmtChecksumNoFile";
inline constexpr std::string_view SCnLangFmtQtVersion = "SCnLangFmtQtVersion";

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

// Every message back to its built-in English text.
void ResetMessageTexts();

}  // namespace larkvault
