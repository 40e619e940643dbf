#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvault {

// One file of a run and the folder it was found under (empty for a file named
// on the command line), which its output mirrors below the output folder.
struct SourceFile {
    std::string path;
    std::string baseFolder;
    std::uint64_t size = 0;
};

// The files of the PATH arguments, in order: a file as it is, a folder as every
// file below it (hidden ones too), entries of a folder in name order, a
// sub-folder's files where the sub-folder comes. Symbolic links to folders are not
// followed, so a walk never loops or leaves the tree; other non-regular files
// (sockets, pipes, devices) are skipped. Raises CliError naming the path that
// cannot be read. Paths come back absolute.
std::vector<SourceFile> CollectSources(const std::vector<std::string>& arguments);

}  // namespace larkvault
