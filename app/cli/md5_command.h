#pragma once

#include <string>
#include <vector>

#include "app/cli/command.h"

namespace larkvault {

// md5: "<MD5>  <file>" per file, in the form md5sum reads back with -c.
class Md5Command final : public Command {
public:
    std::string Name() const override { return "md5"; }
    std::string Description() const override { return "print the MD5 checksums of files"; }
    std::string Usage() const override;
    void AddOptions(CLI::App& command) override;
    int Execute(const GlobalOptions& global, CommandIo& io) override;

private:
    std::vector<std::string> m_files;
};

}  // namespace larkvault
