#pragma once

#include <string>
#include <vector>

namespace larkvault {

// An entry of a walk that yields no file, and why.
struct TWalkSkip {
    std::string Path;
    // For a special file, what it is ("FIFO", "socket", "device", "symbolic link loop",
    // "symbolic link to a folder", "symbolic link to nothing"); for an entry that could
    // not be read or vanished, the system's error text.
    std::string Reason;
};

struct TFolderWalk {
    // Every regular file found, in walk order, as absolute paths.
    std::vector<std::string> Files;
    // FIFOs, sockets, devices, link loops, and links to folders or to nothing: never
    // processed, but worth telling the user about.
    std::vector<TWalkSkip> SpecialFiles;
    // Entries that could not be read or vanished during the walk; the rest of the
    // walk goes on without them.
    std::vector<TWalkSkip> Unreadable;
};

// Every file below folder, sub-folders included, hidden files too: the entries of
// a folder in name order, a sub-folder's files where the sub-folder comes. Links
// to folders are not followed, so a walk never loops or leaves the tree; a link to
// a file counts as that file. excludeFolder (a run's output folder lying inside
// folder) and everything below it are left out, and so are the program's own
// unfinished output files. Raises nothing: a folder that cannot be read at all is
// one Unreadable entry.
TFolderWalk WalkFolder(const std::string& folder, const std::string& excludeFolder = {});

}  // namespace larkvault
