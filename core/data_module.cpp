#include "core/data_module.h"

#include "core/rules/rule_file.h"
#include "core/text/messages.h"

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

TRuleValues TDMCommon::GetRuleValueAt(std::size_t Place, const std::string& Section) const {
    if (auto values = ReadRuleValuesAt(RuleFileToRead(), Place, Section)) {
        return *values;
    }
    throw ERuleError(FormatMsg(SCnLangErrRuleMoved, {Section}));
}

}  // namespace larkvault
