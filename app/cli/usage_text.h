#pragma once

#include <string>

namespace larkvault {

// The whole usage text of larkvault-cli (--help).
std::string ProgramUsage();

// The options of encrypt and decrypt, shared by both commands' help and the
// whole usage text. `confirmNote` follows "ask on the terminal without echo".
std::string BatchOptionsText(const std::string& confirmNote);

// What the exit statuses mean.
std::string ExitStatusText();

}  // namespace larkvault
