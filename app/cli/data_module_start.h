#pragma once

#include "app/cli/command.h"

namespace larkvault {

class TDMCommon;

// Start-up as the window does it: message texts, folders (--data-dir replacing
// the data folder), the log in the data folder, the settings loaded (the file
// created with its defaults when missing). A settings file that cannot be
// written is a setup error (CliError, exit status 2).
void StartDataModule(TDMCommon& dataModule, const GlobalOptions& global);

}  // namespace larkvault
