#pragma once

#include <string>

#include "ui/start/window_command_line.h"

namespace larkvault {

// Makes the start's relative paths absolute against this process's working folder,
// before the start is handed to a window that works in another one. False, with
// the reason in error, when a relative path is given and the working folder is
// gone (removed while the shell stood in it): no one could tell what it named.
bool MakeStartPathsAbsolute(TWindowStart& start, std::string& error);

}  // namespace larkvault
