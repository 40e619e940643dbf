#include "core/rules/rule_lookup.h"

#include <vector>

#include "core/data_module.h"
#include "core/rules/rule_check.h"
#include "core/text/text_encoding.h"

namespace larkvault {

std::optional<std::string> FindRule(const TDMCommon& Module, const std::string& RuleName) {
    std::vector<std::string> rules;
    Module.GetRuleList(rules);
    for (const std::string& name : rules) {
        if (SameTextIgnoringCase(name, RuleName)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RuleProblem(const TDMCommon& Module, const std::string& RuleName,
                                       std::optional<std::int32_t> Method) {
    const TRuleValues values = Module.GetRuleValue(RuleName);
    return CheckRule(RuleName, Method.value_or(values.EncryptMethod), values.EncryptFileSW,
                     values.EncryptFileType);
}

}  // namespace larkvault
