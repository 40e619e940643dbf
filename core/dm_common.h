#pragma once

#include <string>
#include <vector>

namespace larkvault {

// The program's one data module: settings, paths, rules and the file operations.
// Its methods are defined in one source file per subject.
class TDMCommon {
public:
    // ---- Settings fields (settings.cpp); initial values 0, empty, false ----
    int KeyBitIdx = 0;
    int ModeIdx = 0;
    int KeyEncodingIdx = 0;
    int PaddingModeIdx = 0;
    int RuleIdx = 0;
    int SkinIdx = 0;
    int OutputIndex = 0;
    std::string EncSuffix;
    std::string DecSuffix;
    std::string CustomPath;
    std::string OnlineHelpLink;
    bool OnStartCheckUpdate = false;
    bool PswLow = false;
    bool PswNum = false;
    bool PswUpper = false;

    // ---- Folders and files (startup.cpp) ----
    std::string AppPath;
    std::string AppDataPath;
    std::string AppIniFileName;
    std::string AppRuleFileName;

private:
    std::string AUInfoFileURL;
};

}  // namespace larkvault
