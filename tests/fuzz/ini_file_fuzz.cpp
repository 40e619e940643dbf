// The settings file and the rule file as start-up and a run read them. The input is
// the file's bytes; its first line, split at tabs, also names a section, a key and a
// value that are written into the document and must read back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_settings.h"
#include "core/config/ini_document.h"
#include "core/config/ini_file.h"
#include "core/config/output_suffix.h"
#include "core/data_module.h"
#include "core/rules/rule_check.h"
#include "core/rules/rule_lookup.h"
#include "core/rules/rule_type_lists.h"
#include "core/text/text_encoding.h"
#include "fuzz_check.h"
#include "log/log.h"

namespace larkvault::fuzz {
namespace {

// Rule files list a few dozen rules; more only slows every run down.
constexpr std::size_t kMaxRulesChecked = 32;

// A folder of its own in the temporary folder, removed when the process ends
// normally (libFuzzer's runs end without it: scripts/fuzz.sh gives them a temporary
// folder of their own).
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "larkvault-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        m_path = pattern;
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::string& fileName, std::string_view bytes) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    Check(file.good(), "the scratch file can be written");
}

std::string ReadFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SplitAtTabs(std::string_view line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        parts.emplace_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return parts;
        }
        start = tab + 1;
    }
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A key written into the document reads back as written (blanks around the value
// aside, as the reader drops them), in the document and in its text read anew;
// a name the reader would not find again must be refused.
void CheckWriteReadsBack(const std::string& text) {
    const std::vector<std::string> parts = SplitAtTabs(std::string_view(text).substr(0, text.find('\n')));
    if (parts.size() < 3) {
        return;
    }
    TIniDocument document(text);
    try {
        document.WriteString(parts[0], parts[1], parts[2], "fuzz.ini");
    } catch (const EIniFileException&) {
        return;
    }
    const std::string expected(TruncateToUtf16Units(TrimBlanks(parts[2]), TIniDocument::kMaxValueLength));
    const std::string missing = "\x01missing";
    Check(document.ReadString(parts[0], parts[1], missing) == expected, "a written key reads back");
    Check(TIniDocument(document.Text()).ReadString(parts[0], parts[1], missing) == expected,
          "a written key reads back from the text written");
    document.DeleteKey(parts[0], parts[1]);
}

// Start-up's loading of the settings file: every value ends up in its range, the
// missing sections are added once, and loading again changes nothing.
void CheckSettingsLoading(const std::string& fileName, std::string_view bytes) {
    WriteFile(fileName, bytes);
    TDMCommon first;
    first.AppIniFileName = fileName;
    first.LoadIniSetting();
    Check(first.SkinIdx >= 0 && first.SkinIdx <= 2, "SkinIndex is in its range");
    Check(first.OutputIndex >= 0 && first.OutputIndex <= 2, "OutputIndex is in its range");
    Check(first.Jobs >= 0 && first.Jobs <= kMaxJobs, "Jobs is in its range");
    Check(first.RuleIdx >= -1, "RuleIndex is in its range");
    Check(first.UpdateTimeoutMs >= 1 && first.UpdateTimeoutMs <= 600000,
          "the update timeout is in its range");
    Check(!SuffixLeavesFolder(first.EncSuffix) && !SuffixLeavesFolder(first.DecSuffix),
          "the output suffixes keep outputs in their folder");
    for (const char* section : {"Configure", "AESOption", "LiveUpdate", "Hyperlink"}) {
        Check(TIniFile(fileName).SectionExists(section), "loading adds the missing sections");
    }
    const std::string loadedOnce = ReadFile(fileName);
    TDMCommon second;
    second.AppIniFileName = fileName;
    second.LoadIniSetting();
    Check(ReadFile(fileName) == loadedOnce, "loading the settings a second time changes nothing");
    Check(second.KeyBitIdx == first.KeyBitIdx && second.EncSuffix == first.EncSuffix &&
              second.CustomPath == first.CustomPath && second.Jobs == first.Jobs,
          "loading the settings a second time reads the same");

    bool rememberPsw = false;
    bool showPsw = false;
    second.GetIniFrmMain(rememberPsw, showPsw);
    second.TakeLegacyPassword();
    Check(!second.HoldsLegacyPassword(), "every password an older version left goes at once");

    // The settings dialog saves what was loaded; loading that gives the same again.
    try {
        second.SaveIniSetting();
    } catch (const EIniFileException&) {
        return;
    }
    TDMCommon third;
    third.AppIniFileName = fileName;
    third.LoadIniSetting();
    Check(third.KeyBitIdx == first.KeyBitIdx && third.ModeIdx == first.ModeIdx &&
              third.KeyEncodingIdx == first.KeyEncodingIdx && third.PaddingModeIdx == first.PaddingModeIdx &&
              third.OutputIndex == first.OutputIndex && third.EncSuffix == first.EncSuffix &&
              third.DecSuffix == first.DecSuffix && third.CustomPath == first.CustomPath &&
              third.PswLow == first.PswLow && third.PswNum == first.PswNum &&
              third.PswUpper == first.PswUpper && third.KeepFileTime == first.KeepFileTime &&
              third.Jobs == first.Jobs,
          "saved settings load as they were");
}

// A run's reading of the rule file: every rule listed is found by its name and at
// its place, and can be checked.
void CheckRuleReading(const std::string& fileName, std::string_view bytes) {
    WriteFile(fileName, bytes);
    TDMCommon module;
    module.AppRuleFileName = fileName;
    std::vector<std::string> rules;
    module.GetRuleList(rules);
    if (rules.size() > kMaxRulesChecked) {
        rules.resize(kMaxRulesChecked);
    }
    for (const std::string& rule : rules) {
        const auto found = FindRule(module.RuleFileToRead(), rule);
        Check(found && SameTextIgnoringCase(*found, rule), "a listed rule is found by its name");
        const TRuleValues values = module.GetRuleValue(rule);
        CheckRule(rule, values.EncryptMethod, values.EncryptFileSW, values.EncryptFileType);
        RuleProblem(module.RuleFileToRead(), rule);
        SplitIgnoreFileType(values.IgnoreFileType);
    }
    for (std::size_t place = 0; place < rules.size(); ++place) {
        // Raises when the rule at its own place is not found there.
        module.GetRuleValueAt(place, rules[place]);
    }
    DuplicateRules(rules);
}

}  // namespace
}  // namespace larkvault::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkvault;
    using namespace larkvault::fuzz;
    static const bool kQuiet = [] {
        Log().SetMinLevel(TLogLevel::llNone);
        return true;
    }();
    static const TScratchFolder kFolder;
    (void)kQuiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckWriteReadsBack(DecodeTextFile(bytes));
    CheckSettingsLoading(kFolder.File("Larkvault.ini"), bytes);
    CheckRuleReading(kFolder.File("Rule.ini"), bytes);
    return 0;
}
