/*
 * Finds rules in the rule file by name, letter case aside, and reports which names repeat and
 * whether a rule can be run. FindRule and RulePlaces scan the section list in file order with
 * SameTextIgnoringCase. DuplicateRules groups the places by a lowercased name. RuleProblem reads a
 * rule's values and passes them to CheckRule.
 */
#include "core/rules/rule_lookup.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/rules/rule_check.h"
#include "core/rules/rule_file.h"
#include "core/text/text_encoding.h"

namespace larkvault {

std::optional<std::string> FindRule(const std::string& ruleFileName, const std::string& ruleName) {
    // ReadRuleList does not raise, so an unreadable file simply finds no rule. The first match in
    // file order wins.
    for (const std::string& name : ReadRuleList(ruleFileName)) {
        if (SameTextIgnoringCase(name, ruleName)) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> RulePlaces(const std::vector<std::string>& rules, const std::string& ruleName) {
    std::vector<std::size_t> places;
    for (std::size_t place = 0; place < rules.size(); ++place) {
        if (SameTextIgnoringCase(rules[place], ruleName)) {
            places.push_back(place);
        }
    }
    return places;
}

std::vector<TDuplicateRule> DuplicateRules(const std::vector<std::string>& rules) {
    // One pass with a map: a rule file of a megabyte holds a quarter of a million
    // sections, too many to compare each with each.
    std::map<std::string, std::vector<std::size_t>> placesByName;
    std::vector<std::string> namesInOrder;
    for (std::size_t place = 0; place < rules.size(); ++place) {
        // Example: ["A", "b", "a"] gives "a" at {0, 2} and "b" at {1}, so the result is {"A", {0,
        // 2}}, written as its first section writes it.
        std::string key = rules[place];
        std::ranges::transform(key, key.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        std::vector<std::size_t>& places = placesByName[key];
        if (places.empty()) {
            namesInOrder.push_back(key);
        }
        places.push_back(place);
    }
    std::vector<TDuplicateRule> duplicates;
    for (const std::string& key : namesInOrder) {
        std::vector<std::size_t>& places = placesByName[key];
        if (places.size() > 1) {
            // The places are moved out of the map, which is not read again.
            duplicates.push_back({rules[places.front()], std::move(places)});
        }
    }
    return duplicates;
}

std::optional<std::string> RuleProblem(const std::string& ruleFileName, const std::string& ruleName,
                                       std::optional<std::int32_t> method) {
    // This raises as ReadRuleValues does when the file exists but cannot be read. A method that is
    // given replaces the rule's own.
    const TRuleValues values = ReadRuleValues(ruleFileName, ruleName);
    return CheckRule(ruleName, method.value_or(values.EncryptMethod), values.EncryptFileSW,
                     values.EncryptFileType);
}

}  // namespace larkvault
