#pragma once

#include "app/cli/command.h"

namespace larkvault {

// rules: the names of the rules in the rule file, or one rule's keys, its type
// lists split into entries, and whether it can be run.
class RulesCommand final : public Command {
public:
    std::string name() const override { return "rules"; }
    std::string description() const override { return "list the rules, or show one and check it"; }
    std::string usage() const override;
    void addOptions(CLI::App& command) override;
    int execute(const GlobalOptions& global, CommandIo& io) override;

private:
    std::string m_rule;
};

}  // namespace larkvault
