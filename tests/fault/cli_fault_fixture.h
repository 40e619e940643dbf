#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "flat_json.h"
#include "io_fault.h"

namespace larkvault::test {

// Every regular file below a folder (relative name -> bytes), and whether
// anything else lies there.
using FileContents = std::map<std::string, std::string>;

// larkvault-cli run on a failing device (larkvault_fault_shim preloaded), and
// what the tests look at afterwards.
class CliFaultTest : public CliTest {
protected:
    void SetUp() override;

    // larkvault-cli --data-dir <data> arguments..., with `fault` in force.
    ProcessResult FaultyCli(const std::vector<std::string>& arguments,
                            const larkvault::test::TIoFault& fault) const;
    // The arguments of an encrypt or decrypt run with --json and the password file.
    std::vector<std::string> RunArguments(bool decrypt, std::vector<std::string> options) const;

    // Every regular file below the folder, read in one go; files with the temporary
    // outputs' suffix count as files too, so that none can hide.
    FileContents Contents(const std::string& relative) const;
    // Every file below the folder with its modification time, to show it was only read.
    FileContents Facts(const std::string& relative) const;
    // The folder's path as the system names it (what a fault's pattern is matched
    // against), with "/*" for every file below it.
    std::string FilesBelow(const std::string& relative) const;
    // The log's text written since `from` bytes of it.
    std::string LogSince(std::size_t from) const { return Logs().substr(from); }

    static std::vector<JsonObject> JsonLines(const std::string& out);
    static std::string Text(const JsonObject& object, const std::string& key);
    static std::int64_t Number(const JsonObject& object, const std::string& key);
};

}  // namespace larkvault::test
