#include "core/config/settings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_settings.h"
#include "core/config/app_paths.h"
#include "core/config/ini_file.h"
#include "core/config/output_policy.h"
#include "core/config/output_suffix.h"
#include "core/text/text_encoding.h"
#include "io/printable_text.h"
#include "log/format.h"
#include "log/log.h"

namespace larkvault {

namespace {

// A key of the settings file with the text written when its section is
// created, which is also the value read when the key is missing.
struct TSettingKey {
    const char* Section;
    const char* Ident;
    const char* Default;
    // The number read when the value is no number, where that is not the default.
    const char* Unreadable = nullptr;
};

constexpr char kConfigure[] = "Configure";
constexpr char kAESOption[] = "AESOption";
constexpr char kLiveUpdate[] = "LiveUpdate";
constexpr char kHyperlink[] = "Hyperlink";
constexpr char kPassword[] = "Password";

constexpr TSettingKey kRememberPsw{kConfigure, "RememberPsw", "0"};
// Off by default: a password box that shows its secret by default shows it to
// whoever looks at the screen.
constexpr TSettingKey kShowPsw{kConfigure, "ShowPsw", "0"};
constexpr TSettingKey kPswLow{kConfigure, "PswLow", "1"};
constexpr TSettingKey kPswNum{kConfigure, "PswNum", "1"};
constexpr TSettingKey kPswUpper{kConfigure, "PswUpper", "1"};
constexpr TSettingKey kRuleIndex{kConfigure, "RuleIndex", "0"};
constexpr TSettingKey kSkinIndex{kConfigure, "SkinIndex", "0"};
constexpr TSettingKey kOutputIndex{kConfigure, "OutputIndex", "0"};
constexpr TSettingKey kEncSuffix{kConfigure, "EncSuffix", "_encpt"};
constexpr TSettingKey kDecSuffix{kConfigure, "DecSuffix", "_decpt"};
constexpr TSettingKey kCustomPath{kConfigure, "CustomPath", ""};
constexpr TSettingKey kKeepFileTime{kConfigure, "KeepFileTime", "1"};
// Rows a batch runs at once; 0: one per core.
constexpr TSettingKey kJobs{kConfigure, "Jobs", "0"};
// The entry all data folders once shared has been dealt with: read, moved and
// erased once while Remember was on. Not written with its section, and left as
// it is by "Read Default Settings": a later start would ask the secret store for
// that entry again, and a wallet that does not exist yet would be asked for.
constexpr TSettingKey kSharedEntryChecked{kConfigure, "SharedEntryChecked", "0"};
constexpr TSettingKey kKeyBit{kAESOption, "KeyBit", "0"};
constexpr TSettingKey kMode{kAESOption, "Mode", "1"};
constexpr TSettingKey kKeyEncoding{kAESOption, "KeyEncoding", "1"};
constexpr TSettingKey kPaddingMode{kAESOption, "PaddingMode", "1"};
// A value that cannot be read (such as "false") means off: whoever wrote it
// meant something, and checking asks a server on every start.
constexpr TSettingKey kOnStartCheck{kLiveUpdate, "OnStartCheck", "1", "0"};
constexpr TSettingKey kInfoFileURL{kLiveUpdate, "InfoFileURL", LARKVAULT_INFO_FILE_URL};
// Not written with its section: a key for those who need a longer or shorter wait.
constexpr TSettingKey kUpdateTimeout{kLiveUpdate, "TimeoutMilliseconds", "10000"};
constexpr TSettingKey kOnlineHelp{kHyperlink, "OnlineHelp", LARKVAULT_ONLINE_HELP_URL};

// The keys a new section receives, in file order. The remembered password is
// not among them: it never goes into this file.
constexpr TSettingKey kConfigureKeys[] = {kRememberPsw, kShowPsw,      kPswLow,      kPswNum,    kPswUpper,
                                          kRuleIndex,   kSkinIndex,    kOutputIndex, kEncSuffix, kDecSuffix,
                                          kCustomPath,  kKeepFileTime, kJobs};
constexpr TSettingKey kAESOptionKeys[] = {kKeyBit, kMode, kKeyEncoding, kPaddingMode};
constexpr TSettingKey kLiveUpdateKeys[] = {kOnStartCheck, kInfoFileURL};
constexpr TSettingKey kHyperlinkKeys[] = {kOnlineHelp};
constexpr std::span<const TSettingKey> kSections[] = {kConfigureKeys, kAESOptionKeys, kLiveUpdateKeys,
                                                      kHyperlinkKeys};

// The keys "Read Default Settings" restores; the addresses stay as they are.
constexpr TSettingKey kResettableKeys[] = {
    kRememberPsw, kShowPsw,     kPswLow,      kPswNum,      kPswUpper,     kRuleIndex,
    kSkinIndex,   kOutputIndex, kEncSuffix,   kDecSuffix,   kCustomPath,   kKeepFileTime,
    kKeyBit,      kMode,        kKeyEncoding, kPaddingMode, kOnStartCheck, kJobs,
};

// The range of the integer settings whose other values mean nothing. RuleIndex has
// no upper bound here: the rule file decides it.
struct TSettingRange {
    const TSettingKey* Key;
    std::int32_t Min;
    std::int32_t Max;
    // What a run makes of a value outside the range, for the cipher settings, which
    // keep such a value: files written under it by earlier versions must still
    // decrypt. Null where the default is taken instead.
    const char* ReadAs;
};

constexpr TSettingRange kRanges[] = {
    {&kRuleIndex, -1, INT32_MAX, nullptr},
    {&kSkinIndex, 0, 2, nullptr},
    {&kOutputIndex, kOutputAsk, kOutputCustomPath, nullptr},
    {&kKeyBit, 0, 2, "128 bit"},
    {&kMode, 0, 1, "ECB"},
    {&kKeyEncoding, 0, 1, "UTF-8"},
    {&kPaddingMode, 0, 1, "ZeroPadding"},
    {&kUpdateTimeout, 1, 600000, nullptr},
    {&kJobs, 0, kMaxJobs, "the nearest end"},
};

// The key an older version kept the password in, in any letter case.
bool IsPasswordKey(const std::string& section, const std::string& ident) {
    return SameTextIgnoringCase(section, kConfigure) && SameTextIgnoringCase(ident, kPassword);
}

// Writes go through a document that the caller writes to the file once.
class TSettingsWriter {
public:
    TSettingsWriter(TIniDocument& document, const std::string& fileName)
        : m_document(document), m_fileName(fileName) {}

    void Default(const TSettingKey& key) { Text(key, key.Default); }
    void Int(const TSettingKey& key, std::int32_t value) { Text(key, std::to_string(value)); }
    void Flag(const TSettingKey& key, bool value) { Text(key, value ? "1" : "0"); }
    void Text(const TSettingKey& key, const std::string& value) {
        m_document.WriteString(key.Section, key.Ident, value, m_fileName);
    }

private:
    TIniDocument& m_document;
    const std::string& m_fileName;
};

// Reads come from one document and collect a warning for every value out of its
// range or not a number where a number is wanted.
class TSettingsReader {
public:
    TSettingsReader(const TIniDocument& document, const std::string& fileName,
                    std::vector<std::string>& warnings)
        : m_document(document), m_fileName(fileName), m_warnings(warnings) {}

    std::string Text(const TSettingKey& key) const {
        return m_document.ReadString(key.Section, key.Ident, key.Default);
    }
    bool Flag(const TSettingKey& key) const { return Number(key) != 0; }
    // A value out of its range would quietly do nothing (the theme, the output
    // policy): the default is taken instead. The cipher settings keep theirs, as
    // runs read every value (see TSettingRange::ReadAs). Either way the user is told.
    std::int32_t Int(const TSettingKey& key) const {
        const std::int32_t defaultValue = std::stoi(key.Default);
        const std::int32_t value = Number(key);
        for (const TSettingRange& range : kRanges) {
            if (range.Key == &key && (value < range.Min || value > range.Max)) {
                const std::string allowed = range.Max == INT32_MAX
                                                ? FormatText("%d or more", {range.Min})
                                                : FormatText("%d to %d", {range.Min, range.Max});
                const std::string outcome = range.ReadAs != nullptr
                                                ? FormatText("runs read it as %s", {range.ReadAs})
                                                : FormatText("%d is used instead", {defaultValue});
                Warn(FormatText("[%s] %s=%d in %s is out of range (%s); %s",
                                {key.Section, key.Ident, value, m_fileName, allowed, outcome}));
                return range.ReadAs != nullptr ? value : defaultValue;
            }
        }
        return value;
    }
    // An output-name suffix that would move outputs out of their folder gives way
    // to the default.
    std::string Suffix(const TSettingKey& key) const {
        std::string value = Text(key);
        if (SuffixLeavesFolder(value)) {
            Warn(
                FormatText("[%s] %s=%s in %s holds \"/\" or a NUL byte, which would move outputs out of "
                           "their folder; \"%s\" is used instead",
                           {key.Section, key.Ident, PrintableText(value), m_fileName, key.Default}));
            value = key.Default;
        }
        return value;
    }

private:
    // The key's number; the default when the key is missing. A value that is no
    // number reads as the default too (or as the key's Unreadable), and the user
    // is told, as a hand-edited value that is ignored surprises.
    std::int32_t Number(const TSettingKey& key) const {
        const std::optional<std::string> text = m_document.ReadValue(key.Section, key.Ident);
        if (!text) {
            return std::stoi(key.Default);
        }
        std::int32_t value = 0;
        if (!ParseIniInteger(*text, value)) {
            const std::int32_t fallback = std::stoi(key.Unreadable != nullptr ? key.Unreadable : key.Default);
            Warn(FormatText("[%s] %s=%s in %s cannot be read as a number; %d is used instead",
                            {key.Section, key.Ident, PrintableText(*text), m_fileName, fallback}));
            return fallback;
        }
        return value;
    }

    void Warn(std::string warning) const {
        Log().WarnFmt("LoadIniSetting: %s", {warning});
        m_warnings.push_back(std::move(warning));
    }

    const TIniDocument& m_document;
    const std::string& m_fileName;
    std::vector<std::string>& m_warnings;
};

// The fields that both loading and restoring the defaults read back.
void ReadResettableFields(TSettingsFields& dm, const TSettingsReader& read) {
    dm.PswLow = read.Flag(kPswLow);
    dm.PswNum = read.Flag(kPswNum);
    dm.PswUpper = read.Flag(kPswUpper);
    dm.RuleIdx = read.Int(kRuleIndex);
    dm.SkinIdx = read.Int(kSkinIndex);
    dm.OutputIndex = read.Int(kOutputIndex);
    dm.EncSuffix = read.Suffix(kEncSuffix);
    dm.DecSuffix = read.Suffix(kDecSuffix);
    dm.CustomPath = ExpandHomeFolder(read.Text(kCustomPath));
    dm.KeepFileTime = read.Flag(kKeepFileTime);
    dm.KeyBitIdx = read.Int(kKeyBit);
    dm.ModeIdx = read.Int(kMode);
    dm.KeyEncodingIdx = read.Int(kKeyEncoding);
    dm.PaddingModeIdx = read.Int(kPaddingMode);
    dm.OnStartCheckUpdate = read.Flag(kOnStartCheck);
    dm.Jobs = std::clamp(read.Int(kJobs), 0, kMaxJobs);
}

void WriteAESOption(const TSettingsFields& dm, TSettingsWriter& write) {
    write.Int(kKeyBit, dm.KeyBitIdx);
    write.Int(kMode, dm.ModeIdx);
    write.Int(kKeyEncoding, dm.KeyEncodingIdx);
    write.Int(kPaddingMode, dm.PaddingModeIdx);
}

// Every section the document lacks, with the defaults of its keys.
void AddMissingSections(TIniDocument& document, const std::string& fileName) {
    TSettingsWriter write(document, fileName);
    for (const auto keys : kSections) {
        if (!document.SectionExists(keys.front().Section)) {
            for (const TSettingKey& key : keys) {
                write.Default(key);
            }
        }
    }
}

// What the file holds, or nothing when it cannot be read, with the missing sections
// added in memory: the settings as a start-up that could write them would have them.
TIniDocument SettingsInMemory(const std::string& fileName) {
    TIniDocument document;
    try {
        document = TIniFile(fileName).Load();
    } catch (const EIniFileException&) {
        // Unreadable: the caller reports the error it already has.
    }
    AddMissingSections(document, fileName);
    return document;
}

}  // namespace

void LoadSettings(const std::string& fileName, TSettingsFields& fields, TSettingsExtras& extras) {
    extras.Warnings.clear();
    const auto readFields = [&](const TIniDocument& document) {
        const TSettingsReader read(document, fileName, extras.Warnings);
        ReadResettableFields(fields, read);
        extras.InfoFileURL = read.Text(kInfoFileURL);
        fields.UpdateTimeoutMs = read.Int(kUpdateTimeout);
        fields.OnlineHelpLink = read.Text(kOnlineHelp);
    };
    std::optional<TIniDocument> document;
    try {
        TIniFile(fileName).Update([&](TIniDocument& current) {
            AddMissingSections(current, fileName);
            document = current;
        });
    } catch (const EIniFileException&) {
        // The file cannot be read or written: the program runs on with what the file
        // holds and the defaults for the rest, as a new settings file would give
        // them, and the caller tells the user.
        readFields(document ? *document : SettingsInMemory(fileName));
        throw;
    }
    readFields(*document);
}

void ReadPasswordSwitches(const std::string& fileName, bool& rememberPsw, bool& showPsw) {
    TIniDocument document;
    try {
        document = TIniFile(fileName).Load();
    } catch (const EIniFileException& e) {
        // Start-up has told the user already; the window opens with the defaults.
        Log().LogException(&e, "GetIniFrmMain");
    }
    std::vector<std::string> ignored;
    const TSettingsReader read(document, fileName, ignored);
    rememberPsw = read.Flag(kRememberPsw);
    showPsw = read.Flag(kShowPsw);
}

void SaveSettingValue(const std::string& fileName, const std::string& section, const std::string& ident,
                      const std::string& value) {
    if (IsPasswordKey(section, ident)) {
        Log().WarnFmt("SaveIniValue [%s] %s: refused, the settings file keeps no password (nothing written)",
                      {section, ident});
        return;
    }
    try {
        TIniFile(fileName).WriteString(section, ident, value);
        Log().DebugFmt("Ini: [%s] %s=%s", {section, ident, value});
    } catch (const std::exception& e) {
        Log().LogException(&e, FormatText("SaveIniValue [%s] %s", {section, ident}));
    }
}

namespace {

// One key of the table, written as SaveIniValue writes.
void SaveKey(const std::string& fileName, const TSettingKey& key, const std::string& value) {
    SaveSettingValue(fileName, key.Section, key.Ident, value);
}

}  // namespace

void SaveRuleIndex(const std::string& fileName, int value) {
    SaveKey(fileName, kRuleIndex, std::to_string(value));
}

void SaveSkinIndex(const std::string& fileName, int value) {
    SaveKey(fileName, kSkinIndex, std::to_string(value));
}

void SaveOnStartCheck(const std::string& fileName, bool value) {
    SaveKey(fileName, kOnStartCheck, value ? "1" : "0");
}

void SaveRememberPsw(const std::string& fileName, bool value) {
    SaveKey(fileName, kRememberPsw, value ? "1" : "0");
}

void SaveShowPsw(const std::string& fileName, bool value) {
    SaveKey(fileName, kShowPsw, value ? "1" : "0");
}

void SaveSharedEntryChecked(const std::string& fileName) {
    SaveKey(fileName, kSharedEntryChecked, "1");
}

bool ReadSharedEntryChecked(const std::string& fileName) {
    bool checked = false;
    try {
        std::vector<std::string> ignored;
        checked = TSettingsReader(TIniFile(fileName).Load(), fileName, ignored).Flag(kSharedEntryChecked);
    } catch (const std::exception& e) {
        Log().LogException(&e, "SharedEntryChecked");
    }
    return checked;
}

std::optional<TSecretString> TakeLegacyPassword(const std::string& fileName) {
    std::optional<TSecretString> password;
    try {
        TIniFile(fileName).Update([&](TIniDocument& document) {
            if (document.KeyInAnySection(kConfigure, kPassword)) {
                password.emplace(document.ReadString(kConfigure, kPassword, ""));
                document.DeleteKeyInEverySection(kConfigure, kPassword);
            }
        });
    } catch (const std::exception& e) {
        // Whatever was read still goes to the secret store; the file is tried again
        // at the next start.
        Log().LogException(&e, "TakeLegacyPassword");
    }
    return password;
}

bool SettingsHoldPassword(const std::string& fileName) {
    try {
        return TIniFile(fileName).Load().KeyInAnySection(kConfigure, kPassword);
    } catch (const std::exception& e) {
        Log().LogException(&e, "SettingsHoldPassword");
        return false;
    }
}

void SaveDialogSettings(const std::string& fileName, const TSettingsFields& fields) {
    TIniFile(fileName).Update([&](TIniDocument& document) {
        TSettingsWriter write(document, fileName);
        WriteAESOption(fields, write);
        write.Int(kOutputIndex, fields.OutputIndex);
        write.Text(kEncSuffix, fields.EncSuffix);
        write.Text(kDecSuffix, fields.DecSuffix);
        write.Text(kCustomPath, fields.CustomPath);
        write.Flag(kPswLow, fields.PswLow);
        write.Flag(kPswNum, fields.PswNum);
        write.Flag(kPswUpper, fields.PswUpper);
        write.Flag(kKeepFileTime, fields.KeepFileTime);
        write.Int(kJobs, fields.Jobs);
    });
    Log().InfoFmt(
        "SaveIniSetting: keyBit=%d mode=%d encoding=%d padding=%d output=%d encSuffix=%s decSuffix=%s "
        "keepFileTime=%d",
        {fields.KeyBitIdx, fields.ModeIdx, fields.KeyEncodingIdx, fields.PaddingModeIdx, fields.OutputIndex,
         fields.EncSuffix, fields.DecSuffix, fields.KeepFileTime ? 1 : 0});
}

void SaveCipherSettings(const std::string& fileName, const TSettingsFields& fields) {
    TIniFile(fileName).Update([&](TIniDocument& document) {
        TSettingsWriter write(document, fileName);
        WriteAESOption(fields, write);
    });
}

void ResetSettings(const std::string& fileName, TSettingsFields& fields) {
    Log().Warn("SetIniDefault: resetting all settings to default");
    TIniDocument document;
    TIniFile(fileName).Update([&](TIniDocument& current) {
        TSettingsWriter write(current, fileName);
        for (const TSettingKey& key : kResettableKeys) {
            write.Default(key);
        }
        document = current;
    });
    std::vector<std::string> none;
    ReadResettableFields(fields, TSettingsReader(document, fileName, none));
}

}  // namespace larkvault
