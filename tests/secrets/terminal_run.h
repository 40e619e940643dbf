#pragma once

#include <string>
#include <vector>

namespace larkvault::test {

struct TerminalRun {
    int status = -1;       // exit status, or 128 + signal number
    std::string terminal;  // everything the program wrote to its terminal
    std::string out;
    std::string err;
    bool killedAtDeadline = false;
};

// Runs larkvault-cli with a terminal of its own (a pseudo-terminal as its
// controlling terminal and standard input; standard output and error are
// pipes), as a person at a shell runs it. Each time the terminal shows one more
// "assword: " prompt, the next of `typed` is written to it, as keys typed.
TerminalRun RunCliOnTerminal(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& typed);

}  // namespace larkvault::test
