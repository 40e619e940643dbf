/*
 * Finds a rule's name in the data module's list, letter case aside, and checks a rule by reading
 * its stored values and passing them to CheckRule with the method the run will use.
 */
#include "app/cli/rule_lookup.h"

#include <strings.h>

#include <vector>

#include "core/data_module.h"
#include "core/rules/rule_check.h"

namespace larkvault {

std::optional<std::string> FindRule(const TDMCommon& dataModule, const std::string& rule) {
    std::vector<std::string> rules;
    dataModule.GetRuleList(rules);
    for (const std::string& name : rules) {
        if (::strcasecmp(name.c_str(), rule.c_str()) == 0) {
            // Gives back the rule file's own spelling: asking for "documents only" yields
            // "Documents only".
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RuleProblem(const TDMCommon& dataModule, const std::string& rule,
                                       std::optional<std::int32_t> method) {
    std::int32_t ruleMethod = EncryptMethodWhole;
    bool ignoreSwitch = false;
    bool encryptSwitch = false;
    std::string ignoreTypes;
    std::string encryptTypes;
    dataModule.GetRuleValue(rule, ruleMethod, ignoreSwitch, encryptSwitch, ignoreTypes, encryptTypes);
    // A method given for the run replaces the rule's stored one, for this check only.
    return CheckRule(rule, method.value_or(ruleMethod), encryptSwitch, encryptTypes);
}

}  // namespace larkvault
