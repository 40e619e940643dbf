#pragma once

#include <string>

namespace larkvault {

// The folder of the running program, with a trailing "/".
std::string ProgramFolder();

// The data folder (settings, rules, logs), absolute, with a trailing "/": the
// override when one is given, else $LARKVAULT_DATA_DIR, else
// $XDG_DATA_HOME/larkvault/, else ~/.local/share/larkvault/.
std::string DataFolder(const std::string& dataDirOverride);

// The folder of the log files in a data folder (given with its trailing "/").
std::string LogFolder(const std::string& dataFolder);

// A path with a leading "~/" (or just "~") taken from the home folder, as a shell
// would; any other path is returned as it is.
std::string ExpandHomeFolder(const std::string& path);

// The read-only data installed with the program, share/larkvault/ beside its
// bin/ folder, with a trailing "/". The build tree has the same layout.
std::string InstalledDataFolder(const std::string& programFolder);

}  // namespace larkvault
