#pragma once

#include <optional>
#include <string>

namespace larkvault {

// Why the window could not reach a display ("neither DISPLAY nor WAYLAND_DISPLAY
// is set", "DISPLAY=:99 cannot be reached"), or nothing when it can. Asked before
// Qt starts, which would otherwise end the program with an abort of its own.
std::optional<std::string> DisplayProblem();

}  // namespace larkvault
