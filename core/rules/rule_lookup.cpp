#include "core/rules/rule_lookup.h"

#include <vector>

#include "core/rules/rule_check.h"
#include "core/rules/rule_file.h"
#include "core/text/text_encoding.h"

namespace larkvault {

std::optional<std::string> FindRule(const std::string& ruleFileName, const std::string& ruleName) {
    for (const std::string& name : ReadRuleList(ruleFileName)) {
        if (SameTextIgnoringCase(name, ruleName)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RuleProblem(const std::string& ruleFileName, const std::string& ruleName,
                                       std::optional<std::int32_t> method) {
    const TRuleValues values = ReadRuleValues(ruleFileName, ruleName);
    return CheckRule(ruleName, method.value_or(values.EncryptMethod), values.EncryptFileSW,
                     values.EncryptFileType);
}

}  // namespace larkvault
