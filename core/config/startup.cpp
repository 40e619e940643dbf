#include <filesystem>
#include <string>

#include "core/config/app_paths.h"
#include "core/data_module.h"
#include "core/text/messages.h"
#include "log/log.h"

namespace larkvault {

void TDMCommon::DataModuleCreate(const std::string& dataDirOverride) {
    RegisterLanguageStrings();
    AppPath = ProgramFolder();
    AppDataPath = DataFolder(dataDirOverride);
    AppIniFileName = AppDataPath + "Larkvault.ini";
    AppRuleFileName = AppDataPath + "Rule.ini";
    DefaultRuleFileName = InstalledDataFolder(AppPath) + "Rule.ini";

    Log().SetLogDir(LogFolder(AppDataPath));
    Log().Info("===== Larkvault starting =====");
    Log().InfoFmt("AppPath=%s", {AppPath});
    Log().InfoFmt("DataPath=%s", {AppDataPath});

    // The log creates the data folder on its first line, but silently or not at
    // all; the settings file needs the folder either way, and a folder that
    // cannot be made shows as the settings file's write error.
    std::error_code ignored;
    std::filesystem::create_directories(AppDataPath, ignored);
    LoadIniSetting();
    Log().InfoFmt(
        "Config loaded: keyBit=%d mode=%d encoding=%d padding=%d output=%d rule=%d skin=%d updateOnStart=%s",
        {KeyBitIdx, ModeIdx, KeyEncodingIdx, PaddingModeIdx, OutputIndex, RuleIdx, SkinIdx,
         OnStartCheckUpdate ? "True" : "False"});
    // The update check (when OnStartCheckUpdate is set) belongs to the window,
    // which starts it once this returns; the command line checks nothing.
}

std::string TDMCommon::GetBuildInfo() {
    return LARKVAULT_VERSION;
}

}  // namespace larkvault
