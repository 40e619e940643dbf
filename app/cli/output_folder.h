#pragma once

#include <string>
#include <vector>

#include "core/batch/batch_rule.h"
#include "core/batch/file_row.h"
#include "core/data_module.h"

namespace larkvault {

// What the command line says about the output folder.
struct OutputChoice {
    std::string folder;   // -o, --output
    bool beside = false;  // --beside
};

// The output folder of a run, ending with a separator: --output, --beside, or
// else the settings' output policy as the window applies it, except that the
// command line asks for no folder (policy 0 is an error here). Raises CliError
// when no folder can be settled, after logging the run's "no destination path"
// warning. Creates nothing.
std::string SettleOutputFolder(const OutputChoice& choice, const TDMCommon& dataModule,
                               TBatchDirection direction, std::vector<TFileRow>& rows);

// Creates the output folder and its missing parents; raises CliError naming it.
void CreateOutputFolder(const std::string& folder);

}  // namespace larkvault
