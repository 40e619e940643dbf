/*
 * Chooses and reads the rule file, an INI file in which each section is a rule. ChooseRuleFile
 * picks the user's file or the installed one. ReadRuleList lists the section names and never
 * raises. ReadRuleValues and ReadRuleValuesAt read one rule's five keys with their defaults; the
 * second picks the rule by position, so sections of the same name are told apart.
 */
#include "core/rules/rule_file.h"

#include <filesystem>

#include "core/config/ini_file.h"
#include "log/log.h"

namespace larkvault {

std::string ChooseRuleFile(const std::string& ruleFileName, const std::string& defaultRuleFileName) {
    std::error_code error;
    // The error_code overloads do not raise: a failed check counts as a missing file. The default
    // is taken only when ruleFileName is missing, a default is named, and that default exists.
    if (std::filesystem::exists(ruleFileName, error) || defaultRuleFileName.empty() ||
        !std::filesystem::exists(defaultRuleFileName, error)) {
        // Also the name the warning about a missing rule file gives: where the user's rules belong.
        return ruleFileName;
    }
    return defaultRuleFileName;
}

std::vector<std::string> ReadRuleList(const std::string& fileName) {
    std::vector<std::string> sections;
    try {
        // Any exception from reading is logged and leaves sections empty, so callers see a file
        // without rules.
        sections = TIniFile(fileName).ReadSections();
        Log().DebugFmt("GetRuleList: %d section(s) from %s", {sections.size(), fileName});
        if (sections.empty()) {
            Log().WarnFmt("GetRuleList: no rule section found, file=%s", {fileName});
        }
    } catch (const std::exception& e) {
        Log().LogException(&e, "GetRuleList");
    }
    return sections;
}

namespace {

TRuleValues RuleValuesOf(const TIniDocument& ini, const std::string& section) {
    TRuleValues values;
    // A missing key gives the Whole method with both switches off and both type lists empty.
    values.EncryptMethod = ini.ReadInteger(section, "EncryptMethod", kEncryptMethodWhole);
    values.IgnoreFileSW = ini.ReadBool(section, "IgnoreFileSW", false);
    values.EncryptFileSW = ini.ReadBool(section, "EncryptFileSW", false);
    values.IgnoreFileType = ini.ReadString(section, "IgnoreFileType", {});
    values.EncryptFileType = ini.ReadString(section, "EncryptFileType", {});
    return values;
}

}  // namespace

TRuleValues ReadRuleValues(const std::string& fileName, const std::string& section) {
    return RuleValuesOf(TIniFile(fileName).Load(), section);
}

std::optional<TRuleValues> ReadRuleValuesAt(const std::string& fileName, std::size_t place,
                                            const std::string& section) {
    // The section's name is checked against `section` before its keys are read, so a file edited
    // since the place was chosen gives nothing instead of another rule.
    const TIniDocument rule = TIniFile(fileName).Load().SectionAt(place);
    const std::vector<std::string> names = rule.ReadSections();
    if (names.empty() || names.front() != section) {
        return std::nullopt;
    }
    return RuleValuesOf(rule, section);
}

}  // namespace larkvault
