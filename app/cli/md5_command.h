#pragma once

#include <string>
#include <vector>

#include "app/cli/command.h"

namespace larkvault {

// md5: "<MD5>  <file>" per file, in the form md5sum reads back with -c.
class Md5Command final : public Command {
public:
    std::string name() const override { return "md5"; }
    std::string description() const override { return "print the MD5 checksums of files"; }
    std::string usage() const override;
    void addOptions(CLI::App& command) override;
    int execute(const GlobalOptions& global, CommandIo& io) override;

private:
    std::vector<std::string> m_files;
};

}  // namespace larkvault
