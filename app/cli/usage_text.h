#pragma once

#include <string>

namespace larkvault {

// The whole usage text of larkvault-cli (--help).
std::string ProgramUsage();

// The options of encrypt and decrypt, shared by both commands' help and the
// whole usage text. `confirmNote` (empty, or whole lines) follows the lines on
// the password prompt.
std::string BatchOptionsText(const std::string& confirmNote);

// What the exit statuses mean.
std::string ExitStatusText();

}  // namespace larkvault
