#include "core/data_module.h"

#include "core/rules/rule_file.h"

namespace larkvault {

// ---- Rule file ----

std::string TDMCommon::RuleFileToRead() const {
    return ChooseRuleFile(AppRuleFileName, DefaultRuleFileName);
}

void TDMCommon::GetRuleList(std::vector<std::string>& RuleSections) const {
    RuleSections = ReadRuleList(RuleFileToRead());
}

TRuleValues TDMCommon::GetRuleValue(const std::string& Section) const {
    return ReadRuleValues(RuleFileToRead(), Section);
}

}  // namespace larkvault
