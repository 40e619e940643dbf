#pragma once

#include <string>
#include <vector>

namespace larkvault::test {

struct TerminalRun {
    int status = -1;       // exit status, or 128 + signal number
    std::string terminal;  // everything the program wrote to its terminal, standard error included
    std::string out;
    bool killedAtDeadline = false;
};

// Runs larkvault-cli with a terminal of its own (a pseudo-terminal as its
// controlling terminal, standard input and standard error, where the progress bar
// goes; standard output is a pipe), as a person at a shell runs it. Each time the terminal shows one more
// "assword: " prompt, the next of `typed` is written to it, as keys typed.
TerminalRun RunCliOnTerminal(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& typed);

}  // namespace larkvault::test
