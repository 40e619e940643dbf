#include <span>
#include <string>
#include <string_view>

#include "core/data_module.h"
#include "log/format.h"
#include "core/config/ini_file.h"
#include "log/log.h"
#include "core/text/text_encoding.h"

namespace larkvault {

namespace {

// A key of the settings file with the text written when its section is
// created, which is also the value read when the key is missing.
struct TSettingKey {
    const char* Section;
    const char* Ident;
    const char* Default;
};

constexpr char kConfigure[] = "Configure";
constexpr char kAESOption[] = "AESOption";
constexpr char kLiveUpdate[] = "LiveUpdate";
constexpr char kHyperlink[] = "Hyperlink";
constexpr char kPassword[] = "Password";
constexpr char kNotLogged[] = "(content not logged)";

constexpr TSettingKey kRememberPsw{kConfigure, "RememberPsw", "0"};
// Off by default: a password box that shows its secret by default shows it to
// whoever looks at the screen.
constexpr TSettingKey kShowPsw{kConfigure, "ShowPsw", "0"};
constexpr TSettingKey kPswLow{kConfigure, "PswLow", "1"};
constexpr TSettingKey kPswNum{kConfigure, "PswNum", "1"};
constexpr TSettingKey kPswUpper{kConfigure, "PswUpper", "1"};
constexpr TSettingKey kRuleIndex{kConfigure, "RuleIndex", "0"};
constexpr TSettingKey kSkinIndex{kConfigure, "SkinIndex", "0"};
constexpr TSettingKey kOutputIndex{kConfigure, "OutputIndex", "0"};
constexpr TSettingKey kEncSuffix{kConfigure, "EncSuffix", "_encpt"};
constexpr TSettingKey kDecSuffix{kConfigure, "DecSuffix", "_decpt"};
constexpr TSettingKey kCustomPath{kConfigure, "CustomPath", ""};
constexpr TSettingKey kKeyBit{kAESOption, "KeyBit", "0"};
constexpr TSettingKey kMode{kAESOption, "Mode", "1"};
constexpr TSettingKey kKeyEncoding{kAESOption, "KeyEncoding", "1"};
constexpr TSettingKey kPaddingMode{kAESOption, "PaddingMode", "1"};
constexpr TSettingKey kOnStartCheck{kLiveUpdate, "OnStartCheck", "1"};
constexpr TSettingKey kInfoFileURL{kLiveUpdate, "InfoFileURL", LARKVAULT_INFO_FILE_URL};
constexpr TSettingKey kOnlineHelp{kHyperlink, "OnlineHelp", LARKVAULT_ONLINE_HELP_URL};

// The keys a new section receives, in file order. The remembered password is
// not among them: it never goes into this file.
constexpr TSettingKey kConfigureKeys[] = {kRememberPsw, kShowPsw,   kPswLow,    kPswNum,
                                          kPswUpper,    kRuleIndex, kSkinIndex, kOutputIndex,
                                          kEncSuffix,   kDecSuffix, kCustomPath};
constexpr TSettingKey kAESOptionKeys[] = {kKeyBit, kMode, kKeyEncoding, kPaddingMode};
constexpr TSettingKey kLiveUpdateKeys[] = {kOnStartCheck, kInfoFileURL};
constexpr TSettingKey kHyperlinkKeys[] = {kOnlineHelp};
constexpr std::span<const TSettingKey> kSections[] = {kConfigureKeys, kAESOptionKeys, kLiveUpdateKeys,
                                                      kHyperlinkKeys};

// The keys "Read Default Settings" restores; the addresses stay as they are.
constexpr TSettingKey kResettableKeys[] = {
    kRememberPsw, kShowPsw,    kPswLow, kPswNum, kPswUpper,    kRuleIndex,   kSkinIndex,   kOutputIndex,
    kEncSuffix,   kDecSuffix, kCustomPath, kKeyBit, kMode, kKeyEncoding, kPaddingMode, kOnStartCheck,
};

void WriteDefault(TIniFile& ini, const TSettingKey& key) {
    ini.WriteString(key.Section, key.Ident, key.Default);
}

std::string ReadText(const TIniFile& ini, const TSettingKey& key) {
    return ini.ReadString(key.Section, key.Ident, key.Default);
}

std::int32_t ReadInt(const TIniFile& ini, const TSettingKey& key) {
    return ini.ReadInteger(key.Section, key.Ident, std::stoi(key.Default));
}

bool ReadFlag(const TIniFile& ini, const TSettingKey& key) {
    return ini.ReadBool(key.Section, key.Ident, std::stoi(key.Default) != 0);
}

void WriteInt(TIniFile& ini, const TSettingKey& key, std::int32_t value) {
    ini.WriteInteger(key.Section, key.Ident, value);
}

void WriteFlag(TIniFile& ini, const TSettingKey& key, bool value) {
    ini.WriteBool(key.Section, key.Ident, value);
}

void WriteText(TIniFile& ini, const TSettingKey& key, const std::string& value) {
    ini.WriteString(key.Section, key.Ident, value);
}

// The fields that both loading and restoring the defaults read back.
void ReadResettableFields(TDMCommon& dm, const TIniFile& ini) {
    dm.PswLow = ReadFlag(ini, kPswLow);
    dm.PswNum = ReadFlag(ini, kPswNum);
    dm.PswUpper = ReadFlag(ini, kPswUpper);
    dm.RuleIdx = ReadInt(ini, kRuleIndex);
    dm.SkinIdx = ReadInt(ini, kSkinIndex);
    dm.OutputIndex = ReadInt(ini, kOutputIndex);
    dm.EncSuffix = ReadText(ini, kEncSuffix);
    dm.DecSuffix = ReadText(ini, kDecSuffix);
    dm.CustomPath = ReadText(ini, kCustomPath);
    dm.KeyBitIdx = ReadInt(ini, kKeyBit);
    dm.ModeIdx = ReadInt(ini, kMode);
    dm.KeyEncodingIdx = ReadInt(ini, kKeyEncoding);
    dm.PaddingModeIdx = ReadInt(ini, kPaddingMode);
    dm.OnStartCheckUpdate = ReadFlag(ini, kOnStartCheck);
}

void WriteAESOption(const TDMCommon& dm, TIniFile& ini) {
    WriteInt(ini, kKeyBit, dm.KeyBitIdx);
    WriteInt(ini, kMode, dm.ModeIdx);
    WriteInt(ini, kKeyEncoding, dm.KeyEncodingIdx);
    WriteInt(ini, kPaddingMode, dm.PaddingModeIdx);
}

}  // namespace

void TDMCommon::LoadIniSetting() {
    TIniFile ini(AppIniFileName);
    for (const auto keys : kSections) {
        if (!ini.SectionExists(keys.front().Section)) {
            for (const TSettingKey& key : keys) {
                WriteDefault(ini, key);
            }
        }
    }
    ReadResettableFields(*this, ini);
    AUInfoFileURL = ReadText(ini, kInfoFileURL);
    OnlineHelpLink = ReadText(ini, kOnlineHelp);
}

void TDMCommon::GetIniFrmMain(bool& RememberPsw, bool& ShowPsw) const {
    const TIniFile ini(AppIniFileName);
    RememberPsw = ReadFlag(ini, kRememberPsw);
    ShowPsw = ReadFlag(ini, kShowPsw);
}

void TDMCommon::SaveIniValue(const std::string& Section, const std::string& Ident, const std::string& Value) {
    try {
        const bool isPassword = SameTextIgnoringCase(Ident, kPassword);
        if (isPassword && SameTextIgnoringCase(Section, kConfigure)) {
            if (SecretStore != nullptr) {
                // The store's answer may come later; only its failure is worth a line.
                auto done = [Section, Ident](const std::string& Error) {
                    if (!Error.empty()) {
                        Log().WarnFmt("SaveIniValue [%s] %s: the secret store failed: %s", {Section, Ident, Error});
                    }
                };
                if (Value.empty()) {
                    SecretStore->ErasePassword(done);
                } else {
                    SecretStore->WritePassword(Value, done);
                }
            }
        } else {
            TIniFile(AppIniFileName).WriteString(Section, Ident, Value);
        }
        Log().DebugFmt("Ini: [%s] %s=%s", {Section, Ident, isPassword ? std::string_view(kNotLogged) : std::string_view(Value)});
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("SaveIniValue [%s] %s", {Section, Ident}));
    }
}

void TDMCommon::SaveIniSetting() {
    TIniFile ini(AppIniFileName);
    WriteAESOption(*this, ini);
    WriteInt(ini, kOutputIndex, OutputIndex);
    Log().InfoFmt("SaveIniSetting: keyBit=%d mode=%d encoding=%d padding=%d output=%d encSuffix=%s decSuffix=%s",
                  {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx, OutputIndex, EncSuffix, DecSuffix});
    WriteText(ini, kEncSuffix, EncSuffix);
    WriteText(ini, kDecSuffix, DecSuffix);
    WriteText(ini, kCustomPath, CustomPath);
    WriteFlag(ini, kPswLow, PswLow);
    WriteFlag(ini, kPswNum, PswNum);
    WriteFlag(ini, kPswUpper, PswUpper);
}

void TDMCommon::SaveIniASEOption() {
    TIniFile ini(AppIniFileName);
    WriteAESOption(*this, ini);
}

void TDMCommon::SetIniDefault() {
    Log().Warn("SetIniDefault: resetting all settings to default");
    TIniFile ini(AppIniFileName);
    for (const TSettingKey& key : kResettableKeys) {
        WriteDefault(ini, key);
    }
    ReadResettableFields(*this, ini);
    if (OnSkinOff) {
        OnSkinOff();
    }
    Log().InfoFmt("SetIniDefault: done, keyBit=%d mode=%d encoding=%d padding=%d",
                  {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx});
}

}  // namespace larkvault
