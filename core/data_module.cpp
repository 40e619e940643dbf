#include "core/data_module.h"

#include <string>
#include <vector>

#include "core/config/settings.h"
#include "core/config/startup.h"
#include "core/password/password_generator.h"
#include "log/log.h"

namespace larkvault {

// ---- Settings file ----

void TDMCommon::LoadIniSetting() {
    TSettingsExtras extras;
    try {
        LoadSettings(AppIniFileName, *this, extras);
    } catch (...) {
        AUInfoFileURL = std::move(extras.InfoFileURL);
        SettingsWarnings = std::move(extras.Warnings);
        throw;
    }
    AUInfoFileURL = std::move(extras.InfoFileURL);
    SettingsWarnings = std::move(extras.Warnings);
}

void TDMCommon::GetIniFrmMain(bool& RememberPsw, bool& ShowPsw) const {
    ReadPasswordSwitches(AppIniFileName, RememberPsw, ShowPsw);
}

std::optional<std::string> TDMCommon::TakeLegacyPassword() {
    return larkvault::TakeLegacyPassword(AppIniFileName);
}

bool TDMCommon::HoldsLegacyPassword() const {
    return SettingsHoldPassword(AppIniFileName);
}

void TDMCommon::SaveIniValue(const std::string& Section, const std::string& Ident, const std::string& Value) {
    SaveSettingValue(AppIniFileName, Section, Ident, Value);
}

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

void TDMCommon::SetRememberPsw(bool Value) {
    SaveRememberPsw(AppIniFileName, Value);
}

void TDMCommon::SetShowPsw(bool Value) {
    SaveShowPsw(AppIniFileName, Value);
}

bool TDMCommon::SharedEntryChecked() const {
    return ReadSharedEntryChecked(AppIniFileName);
}

void TDMCommon::SetSharedEntryChecked() {
    SaveSharedEntryChecked(AppIniFileName);
}

void TDMCommon::SaveIniSetting() {
    SaveDialogSettings(AppIniFileName, *this);
}

void TDMCommon::SaveIniASEOption() {
    SaveCipherSettings(AppIniFileName, *this);
}

void TDMCommon::SetIniDefault() {
    ResetSettings(AppIniFileName, *this);
    if (OnSkinOff) {
        OnSkinOff();
    }
    Log().InfoFmt("SetIniDefault: done, keyBit=%d mode=%d encoding=%d padding=%d",
                  {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx});
}

// ---- Folders and files ----

void TDMCommon::DataModuleCreate(const std::string& dataDirOverride) {
    TDataFiles files = StartDataFolder(dataDirOverride);
    AppPath = std::move(files.AppPath);
    AppDataPath = std::move(files.AppDataPath);
    AppIniFileName = std::move(files.AppIniFileName);
    AppRuleFileName = std::move(files.AppRuleFileName);
    DefaultRuleFileName = std::move(files.DefaultRuleFileName);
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

// ---- Password generator ----

std::string TDMCommon::GetPassword() const {
    return GeneratePassword(KeyBitIdx, PswLow, PswUpper, PswNum);
}

std::string TDMCommon::MakePassword(std::int32_t count, bool lowEnabled, bool upperEnabled, bool numEnabled) {
    return MakeRandomPassword(count, lowEnabled, upperEnabled, numEnabled);
}

}  // namespace larkvault
