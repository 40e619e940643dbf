#pragma once

#include <string>

#include "app/cli/command.h"

namespace larkvault {

// Raises the usage error that lists the sections (counted from 1) of a rule name
// that more than one section of the rule file holds, letter case aside: a name
// alone cannot say which of them is meant. Returns when the name is held once or
// not at all.
void RefuseDuplicatedRuleName(const std::string& ruleFileName, const std::string& ruleName);

// rules: the names of the rules in the rule file, or one rule's keys, its type
// lists split into entries, and whether it can be run.
class RulesCommand final : public Command {
public:
    std::string Name() const override { return "rules"; }
    std::string Description() const override { return "list the rules, or show one and check it"; }
    std::string Usage() const override;
    void AddOptions(CLI::App& command) override;
    int Execute(const GlobalOptions& global, CommandIo& io) override;

private:
    std::string m_rule;
};

}  // namespace larkvault
