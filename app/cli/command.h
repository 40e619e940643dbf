#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace larkvault {

// Where a command reads and writes: the process's standard streams in the
// program, string streams in tests.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // The descriptor behind `err` when it is a terminal (for the progress bar and
    // its width), otherwise -1.
    int errTerminalFd = -1;
    // `err` as it was before its text was made printable: for the progress bar's
    // own control sequences. Null where there is no such stream.
    std::ostream* rawErr = nullptr;
};

// Options that come before the command.
struct GlobalOptions {
    std::string dataDir;  // --data-dir; empty: the usual data folder
};

// One command of larkvault-cli: its name, the line that describes it, its part of
// the usage text, its options, and what it does.
class Command {
public:
    virtual ~Command() = default;

    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    // Synopsis and options of this command, for `larkvault-cli <command> --help`
    // and the full usage text.
    virtual std::string Usage() const = 0;
    virtual void AddOptions(CLI::App& command) = 0;
    // Returns the exit status; raises CliError for errors meant for the user.
    virtual int Execute(const GlobalOptions& global, CommandIo& io) = 0;
};

}  // namespace larkvault
