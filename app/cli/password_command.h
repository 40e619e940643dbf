#pragma once

#include "app/cli/command.h"

namespace larkvault {

// password: a new random password as the settings make it (length by KeyBit,
// characters by PswUpper, PswLow and PswNum).
class PasswordCommand final : public Command {
public:
    std::string name() const override { return "password"; }
    std::string description() const override { return "print a new random password made by the settings"; }
    std::string usage() const override;
    void addOptions(CLI::App& command) override;
    int execute(const GlobalOptions& global, CommandIo& io) override;
};

}  // namespace larkvault
