#pragma once

#include <string>

namespace larkvault {

// The folders and files of one data folder and of the installed program.
struct TDataFiles {
    std::string AppPath;
    std::string AppDataPath;
    std::string AppIniFileName;
    std::string AppRuleFileName;
    // The rule file installed with the program, read when the data folder has none.
    std::string DefaultRuleFileName;
};

// Registers the message texts, fixes the folders (dataDirOverride, when given,
// replaces the data folder), points the log there and creates the data folder
// when it can.
TDataFiles StartDataFolder(const std::string& dataDirOverride);
// The program's four-part version, major.minor.release.build.
std::string BuildVersion();

}  // namespace larkvault
