#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace larkvault {

// The rule's name as the rule file ruleFileName writes it, when the file holds a
// rule of this name (letter case aside, as the rule file's section names match).
std::optional<std::string> FindRule(const std::string& ruleFileName, const std::string& ruleName);

// Why the rule of the rule file ruleFileName cannot be run with the method the
// run will use (method replacing the rule's own), in the rule check's words;
// nothing when it can. A name that is not in the rule file reads as the rule-less
// run, which can always be run.
std::optional<std::string> RuleProblem(const std::string& ruleFileName, const std::string& ruleName,
                                       std::optional<std::int32_t> method = std::nullopt);

}  // namespace larkvault
