/*
 * Checks rule names against the data module's rule list, letter case aside, and finds whether a
 * rule can be run by reading its values and keeping the message of any exception the read throws.
 */
#include "rule_check.h"

#include <strings.h>

#include <vector>

#include "batch_rule.h"
#include "dm_common.h"

namespace larkvault {

bool RuleExists(const TDMCommon& dataModule, const std::string& rule) {
    std::vector<std::string> rules;
    dataModule.GetRuleList(rules);
    for (const std::string& name : rules) {
        if (::strcasecmp(name.c_str(), rule.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

std::string RuleProblem(const TDMCommon& dataModule, const std::string& rule) {
    try {
        // Read only for what it throws; the values themselves are dropped.
        ReadRuleValues(dataModule, rule, {});
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace larkvault
