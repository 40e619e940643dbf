#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace larkvault {

// The rule's name as the rule file ruleFileName writes it, when the file holds a
// rule of this name (letter case aside, as the rule file's section names match).
std::optional<std::string> FindRule(const std::string& ruleFileName, const std::string& ruleName);

// The places (indexes in `rules`, the rule file's sections in file order) of every
// rule of this name, letter case aside. A rule found by name is the first of them.
std::vector<std::size_t> RulePlaces(const std::vector<std::string>& rules, const std::string& ruleName);

// A name that more than one section of the rule file holds (letter case aside),
// as its first section writes it, with the places of all of them.
struct TDuplicateRule {
    std::string Name;
    std::vector<std::size_t> Places;

    bool operator==(const TDuplicateRule&) const = default;
};
// Every such name once, in the order of its first section.
std::vector<TDuplicateRule> DuplicateRules(const std::vector<std::string>& rules);

// Why the rule of the rule file ruleFileName cannot be run with the method the
// run will use (method replacing the rule's own), in the rule check's words;
// nothing when it can. A name that is not in the rule file reads as the rule-less
// run, which can always be run.
std::optional<std::string> RuleProblem(const std::string& ruleFileName, const std::string& ruleName,
                                       std::optional<std::int32_t> method = std::nullopt);

}  // namespace larkvault
