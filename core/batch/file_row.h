#pragma once

#include <string>

namespace larkvault {

// One row of the file list as a batch sees it. A batch only reads rows; each
// row's status reaches the front end through the batch observer.
struct TFileRow {
    // Full path of the source file.
    std::string FileName;
    // The folder the row was added under, so that the tree below it is mirrored
    // in the output folder; empty for a file added on its own.
    std::string BasePath;
};

}  // namespace larkvault
