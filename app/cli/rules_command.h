#pragma once

#include "app/cli/command.h"

namespace larkvault {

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
