#pragma once

#include <ostream>

#include "app/cli/command.h"

namespace larkvault {

class TDMCommon;

// Start-up as the window does it: message texts, folders (--data-dir replacing
// the data folder), the log in the data folder, the settings loaded (the file
// created with its defaults when missing). A settings file that cannot be read
// or written is a setup error (CliError, exit status 2). What the settings hold
// out of range goes to `warnings` as "warning: ..." lines, unless it is null, and
// so does a password an older version left in the settings file (once: a run
// starts the data module once).
void StartDataModule(TDMCommon& dataModule, const GlobalOptions& global, std::ostream* warnings);

}  // namespace larkvault
