#pragma once

#include "app/cli/command.h"

namespace larkvault {

// password: a new random password as the settings make it (length by KeyBit,
// characters by PswUpper, PswLow and PswNum).
class PasswordCommand final : public Command {
public:
    std::string Name() const override { return "password"; }
    std::string Description() const override { return "print a new random password made by the settings"; }
    std::string Usage() const override;
    void AddOptions(CLI::App& command) override;
    int Execute(const GlobalOptions& global, CommandIo& io) override;
};

}  // namespace larkvault
