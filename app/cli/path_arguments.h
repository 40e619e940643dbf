#pragma once

#include <string>
#include <vector>

#include "core/batch/file_row.h"
#include "core/files/folder_walk.h"

namespace larkvault {

// The files of a run's PATH arguments, and what the folder walks passed over.
struct PathSources {
    std::vector<TFileRow> rows;
    // FIFOs, sockets, devices and links that lead to no file: never processed.
    std::vector<TWalkSkip> skipped;
    // Entries of a folder that could not be read or vanished during the walk.
    std::vector<TWalkSkip> unreadable;
};

// In argument order: a file is a row of its own; a folder is every file the walk
// finds below it, with the folder as the base its tree is mirrored from, and
// without `outputFolder` (empty when outputs go beside their sources). Raises
// CliError, a usage error, for an argument that is neither a file nor a folder.
PathSources CollectPathSources(const std::vector<std::string>& arguments, const std::string& outputFolder);

}  // namespace larkvault
