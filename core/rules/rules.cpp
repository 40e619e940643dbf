/*
 * Reads the rule file for TDMCommon: which file to open, its section list with one section per
 * rule, and the five keys of one rule. Both readers choose the file through RuleFileToRead on each
 * call.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "core/config/ini_file.h"
#include "core/data_module.h"
#include "log/log.h"

namespace larkvault {

std::string TDMCommon::RuleFileToRead() const {
    std::error_code error;
    // The default file is read only when the app's file is missing and a default one is named and
    // exists; every other case gives the app's file, present or not.
    if (std::filesystem::exists(AppRuleFileName, error) || DefaultRuleFileName.empty() ||
        !std::filesystem::exists(DefaultRuleFileName, error)) {
        // Also the name the warning about a missing rule file gives: where the user's rules belong.
        return AppRuleFileName;
    }
    return DefaultRuleFileName;
}

void TDMCommon::GetRuleList(std::vector<std::string>& RuleSections) const {
    // Cleared first, so a read that throws leaves an empty list instead of the caller's old one.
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

TRuleValues TDMCommon::GetRuleValue(const std::string& Section) const {
    const TIniDocument ini = TIniFile(RuleFileToRead()).Load();
    TRuleValues values;
    // All five keys come from the one document loaded above.
    values.EncryptMethod = ini.ReadInteger(Section, "EncryptMethod", kEncryptMethodWhole);
    values.IgnoreFileSW = ini.ReadBool(Section, "IgnoreFileSW", false);
    values.EncryptFileSW = ini.ReadBool(Section, "EncryptFileSW", false);
    values.IgnoreFileType = ini.ReadString(Section, "IgnoreFileType", {});
    values.EncryptFileType = ini.ReadString(Section, "EncryptFileType", {});
    return values;
}

}  // namespace larkvault
