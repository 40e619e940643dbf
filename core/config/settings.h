#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/secret_string.h"

namespace larkvault {

// The settings the program's documents name, as the settings file gives them;
// initial values 0, empty, false.
struct TSettingsFields {
    int KeyBitIdx = 0;
    int ModeIdx = 0;
    int KeyEncodingIdx = 0;
    int PaddingModeIdx = 0;
    int RuleIdx = 0;
    int SkinIdx = 0;
    int OutputIndex = 0;
    // Rows a batch runs at once: 0 one per core, at most kMaxJobs.
    int Jobs = 0;
    std::string EncSuffix;
    std::string DecSuffix;
    std::string CustomPath;
    std::string OnlineHelpLink;
    bool OnStartCheckUpdate = false;
    // How long the update check may take before it gives up, in milliseconds.
    int UpdateTimeoutMs = 0;
    bool PswLow = false;
    bool PswNum = false;
    bool PswUpper = false;
    // Outputs take their sources' modification times.
    bool KeepFileTime = false;
};

// What the settings file gives beside the fields.
struct TSettingsExtras {
    std::string InfoFileURL;
    // A value out of its range, not a number where a number is wanted, or a suffix
    // that would move outputs, and what is made of it; each is in the log too.
    std::vector<std::string> Warnings;
};

// The operations of the data module's settings, on the settings file fileName. Each
// reads the file once and writes it at most once. What each does, and what it
// raises, is said at the data module's member of the same subject.
void LoadSettings(const std::string& fileName, TSettingsFields& fields, TSettingsExtras& extras);
void ReadPasswordSwitches(const std::string& fileName, bool& rememberPsw, bool& showPsw);
void SaveSettingValue(const std::string& fileName, const std::string& section, const std::string& ident,
                      const std::string& value);
// One key each, through the key table; like SaveSettingValue, a failed write is
// logged and lets no error out.
void SaveRuleIndex(const std::string& fileName, int value);
void SaveSkinIndex(const std::string& fileName, int value);
void SaveOnStartCheck(const std::string& fileName, bool value);
void SaveRememberPsw(const std::string& fileName, bool value);
void SaveShowPsw(const std::string& fileName, bool value);
// Whether the entry all data folders shared has been dealt with (SharedEntryChecked=1);
// an unreadable file is logged and says no.
bool ReadSharedEntryChecked(const std::string& fileName);
void SaveSharedEntryChecked(const std::string& fileName);
// A password an older version kept in the settings file: every Password key of
// every [Configure] section, in any letter case, is removed in one write, and the
// first one read is given back (nothing when there was none). A file that cannot
// be read or written is logged; what could be read is given back all the same.
std::optional<TSecretString> TakeLegacyPassword(const std::string& fileName);
// Whether the settings file holds such a password; an unreadable file is logged
// and holds none.
bool SettingsHoldPassword(const std::string& fileName);
void SaveDialogSettings(const std::string& fileName, const TSettingsFields& fields);
void SaveCipherSettings(const std::string& fileName, const TSettingsFields& fields);
// Writes the defaults of the keys "Read Default Settings" restores and reads them
// back into fields.
void ResetSettings(const std::string& fileName, TSettingsFields& fields);

}  // namespace larkvault
