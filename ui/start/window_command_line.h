#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/batch/batch_rule.h"

namespace larkvault {

// What the window is started with: the files and folders for its list (the
// system's bytes) and, from a file manager's "Encrypt with" or "Decrypt with",
// the command the password box's Enter runs.
struct TWindowStart {
    std::optional<TBatchDirection> Command;
    std::vector<std::string> Paths;
};

// The window's command line read: either the start, or the text to print and the
// exit code (help, version, a wrong option).
struct TWindowCommandLine {
    TWindowStart Start;
    std::optional<int> ExitCode;
    std::string Output;
    bool OutputIsError = false;
};

// Reads the window's arguments (argv[0] first, the system's bytes). Options end
// at "--", so a file named "--help" can still be listed.
TWindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments);

}  // namespace larkvault
