#include <filesystem>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "core/config/ini_file.h"
#include "log/log.h"

namespace larkvault {

std::string TDMCommon::RuleFileToRead() const {
    std::error_code error;
    if (std::filesystem::exists(AppRuleFileName, error) || DefaultRuleFileName.empty() ||
        !std::filesystem::exists(DefaultRuleFileName, error)) {
        // Also the name the warning about a missing rule file gives: where the user's rules belong.
        return AppRuleFileName;
    }
    return DefaultRuleFileName;
}

void TDMCommon::GetRuleList(std::vector<std::string>& RuleSections) const {
    RuleSections.clear();
    try {
        const std::string fileName = RuleFileToRead();
        RuleSections = TIniFile(fileName).ReadSections();
        Log().DebugFmt("GetRuleList: %d section(s) from %s", {RuleSections.size(), fileName});
        if (RuleSections.empty()) {
            Log().WarnFmt("GetRuleList: no rule section found, file=%s", {fileName});
        }
    } catch (const std::exception& e) {
        Log().LogException(&e, "GetRuleList");
    }
}

void TDMCommon::GetRuleValue(const std::string& Section, std::int32_t& EncryptMethod, bool& IgnoreFileSW,
                             bool& EncryptFileSW, std::string& IgnoreFileType,
                             std::string& EncryptFileType) const {
    const TIniDocument ini = TIniFile(RuleFileToRead()).Load();
    EncryptMethod = ini.ReadInteger(Section, "EncryptMethod", 0);
    IgnoreFileSW = ini.ReadBool(Section, "IgnoreFileSW", false);
    EncryptFileSW = ini.ReadBool(Section, "EncryptFileSW", false);
    IgnoreFileType = ini.ReadString(Section, "IgnoreFileType", {});
    EncryptFileType = ini.ReadString(Section, "EncryptFileType", {});
}

}  // namespace larkvault
