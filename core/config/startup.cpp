#include "core/config/startup.h"

#include <filesystem>
#include <string>

#include "core/config/app_paths.h"
#include "core/text/messages.h"
#include "log/log.h"

namespace larkvault {

TDataFiles StartDataFolder(const std::string& dataDirOverride) {
    RegisterLanguageStrings();
    TDataFiles files;
    files.AppPath = ProgramFolder();
    files.AppDataPath = DataFolder(dataDirOverride);
    files.AppIniFileName = files.AppDataPath + "Larkvault.ini";
    files.AppRuleFileName = files.AppDataPath + "Rule.ini";
    files.DefaultRuleFileName = InstalledDataFolder(files.AppPath) + "Rule.ini";

    Log().SetLogDir(LogFolder(files.AppDataPath));
    Log().Info("===== Larkvault starting =====");
    Log().InfoFmt("AppPath=%s", {files.AppPath});
    Log().InfoFmt("DataPath=%s", {files.AppDataPath});

    // The log creates the data folder on its first line, but silently or not at
    // all; the settings file needs the folder either way, and a folder that
    // cannot be made shows as the settings file's write error.
    std::error_code ignored;
    std::filesystem::create_directories(files.AppDataPath, ignored);
    return files;
}

std::string BuildVersion() {
    return LARKVAULT_VERSION;
}

}  // namespace larkvault
