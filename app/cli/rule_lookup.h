#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace larkvault {

class TDMCommon;

// Whether the rule file holds a rule of this name (letter case aside, as the
// rule file's section names match).
bool RuleExists(const TDMCommon& dataModule, const std::string& rule);

// Why the rule cannot be run with the method the run will use (`method`
// replacing the rule's own), in the rule check's words; nothing when it can.
std::optional<std::string> RuleProblem(const TDMCommon& dataModule, const std::string& rule,
                                       std::optional<std::int32_t> method);

}  // namespace larkvault
