#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/rule_values.h"

namespace larkvault {

// ruleFileName when it exists, otherwise defaultRuleFileName (the rule file
// installed with the program) when that one exists; ruleFileName again when
// neither does, as the place where the user's rules belong.
std::string ChooseRuleFile(const std::string& ruleFileName, const std::string& defaultRuleFileName);

// The rule file's section names in file order. A rule file that cannot be read is
// logged and lists no rule.
std::vector<std::string> ReadRuleList(const std::string& fileName);

// The rule's five keys; a missing rule, key or file gives the defaults. Raises
// EIniReadError when the rule file exists but cannot be read: running a named
// rule without it would encrypt what the rule says to leave alone.
TRuleValues ReadRuleValues(const std::string& fileName, const std::string& section);

// The rule at `place` (its index among the rule file's sections, as ReadRuleList
// lists them), read as ReadRuleValues reads a rule, so that of two sections of one
// name the one chosen is read; nothing when the section at that place is not named
// `section` (the file changed since the rule was chosen there). Raises as
// ReadRuleValues does.
std::optional<TRuleValues> ReadRuleValuesAt(const std::string& fileName, std::size_t place,
                                            const std::string& section);

}  // namespace larkvault
