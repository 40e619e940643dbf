#pragma once

#include <string>
#include <vector>

#include "app/cli/command.h"

namespace larkvault {

// Parses the arguments (without the program name), runs the command they name
// and returns the exit status. Usage errors, of the parser or of a command,
// print "error: ..." and a hint on `io.err` and give status 2.
int RunCli(const std::vector<std::string>& arguments, CommandIo& io);

}  // namespace larkvault
