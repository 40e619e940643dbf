#pragma once

#include <string>

namespace larkvault {

// One row of the file list as a batch sees it.
struct TFileRow {
    // Full path of the source file.
    std::string FileName;
    // The folder the row was added under, so that the tree below it is mirrored
    // in the output folder; empty for a file added on its own.
    std::string BasePath;
    // The row's status text; a batch writes it when it finishes the row.
    std::string Status;
};

}  // namespace larkvault
