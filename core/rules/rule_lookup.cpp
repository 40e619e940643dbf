#include "core/rules/rule_lookup.h"

#include <vector>

#include "core/data_module.h"
#include "core/rules/rule_check.h"
#include "core/text/text_encoding.h"

namespace larkvault {

std::optional<std::string> FindRule(const TDMCommon& module, const std::string& ruleName) {
    std::vector<std::string> rules;
    module.GetRuleList(rules);
    for (const std::string& name : rules) {
        if (SameTextIgnoringCase(name, ruleName)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RuleProblem(const TDMCommon& module, const std::string& ruleName,
                                       std::optional<std::int32_t> method) {
    const TRuleValues values = module.GetRuleValue(ruleName);
    return CheckRule(ruleName, method.value_or(values.EncryptMethod), values.EncryptFileSW,
                     values.EncryptFileType);
}

}  // namespace larkvault
