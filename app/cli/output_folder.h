#pragma once

#include <string>
#include <vector>

#include "core/data_module.h"
#include "core/batch/file_row.h"

namespace larkvault {

// What the command line says about the output folder.
struct OutputChoice {
    std::string folder;  // -o, --output
    bool beside = false; // --beside
};

// The output folder of a run, ending with a separator: --output, --beside, or
// else the settings' policy (OutputIndex 1 beside the sources, 2 CustomPath).
// Beside the sources means every row mirrored onto its own tree: the output folder
// is the sources' common folder and each row's base folder that same folder, so
// every output lands beside its source and takes the suffix. Raises CliError when
// no folder can be settled (OutputIndex 0 or unknown), after logging `Operation`'s
// "no destination path" warning. Creates nothing.
std::string SettleOutputFolder(const OutputChoice& choice, const TDMCommon& dataModule,
                               const std::string& Operation, std::vector<TFileRow>& rows);

// Creates the output folder and its missing parents; raises CliError naming it.
void CreateOutputFolder(const std::string& folder);

}  // namespace larkvault
