#pragma once

#include <string>

namespace larkvault {

class TDMCommon;

// Whether the rule file holds a rule of this name (letter case aside, as the
// rule file's section names match).
bool RuleExists(const TDMCommon& dataModule, const std::string& rule);

// Why the rule cannot be run, in the rule check's words; empty when it can.
std::string RuleProblem(const TDMCommon& dataModule, const std::string& rule);

}  // namespace larkvault
