#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace larkvault {

class TDMCommon;

// The rule's name as the rule file writes it, when the file holds a rule of this
// name (letter case aside, as the rule file's section names match).
std::optional<std::string> FindRule(const TDMCommon& Module, const std::string& RuleName);

// Why the rule cannot be run with the method the run will use (Method replacing
// the rule's own), in the rule check's words; nothing when it can. A name that is
// not in the rule file reads as the rule-less run, which can always be run.
std::optional<std::string> RuleProblem(const TDMCommon& Module, const std::string& RuleName,
                                       std::optional<std::int32_t> Method = std::nullopt);

}  // namespace larkvault
