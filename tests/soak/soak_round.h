#pragma once

// The random choices of one soak round besides its tree: the rule file and
// rule, the cipher settings, the password, the jobs and where outputs go, and
// the command lines and settings files that carry them to larkvault-cli.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "soak_model.h"
#include "soak_tree.h"

namespace larkvault::soak {

enum class TSoakOutput { Folder, CustomPath, Beside };
enum class TSoakDirection { Encrypt, Decrypt };
// Where the encryption's output folder lies: apart, a folder below the source
// folder (which the walk must leave out), or the source folder itself.
enum class TSoakInside { Apart, Below, SourceFolder };

struct TSoakCipher {
    int KeyBits = 128;
    bool Cbc = true;
    bool Utf8Key = true;
    TSoakPadding Padding = TSoakPadding::Pkcs7;
};

struct TSoakRound {
    // The rule as the run applies it (its method after --method); UseRule false:
    // no -r, every file whole unless --method says otherwise.
    TSoakRule Rule;
    bool UseRule = false;
    std::string RuleName;
    std::string RuleFileText;
    std::optional<int> MethodOption;

    TSoakCipher Cipher;
    // What the settings file holds; where it differs from Cipher the option is given.
    TSoakCipher Stored;
    std::string Password;
    bool PasswordFromFile = false;
    int Jobs = 1;
    bool JobsFromSettings = false;
    bool KeepFileTime = true;
    std::string EncSuffix = "_encpt";
    std::string DecSuffix = "_decpt";

    TSoakOutput EncryptOutput = TSoakOutput::Folder;
    TSoakOutput DecryptOutput = TSoakOutput::Folder;
    TSoakInside EncryptIntoSources = TSoakInside::Apart;
    bool CreateOutputFirst = false;
    // The encryption runs a second time into its own output folder, whose files it
    // then replaces.
    bool EncryptTwice = false;
    // The runs write a report with --report.
    bool ReportFile = false;
};

TSoakRound DrawRound(TSoakRandom& random);

// The settings file for a run whose CustomPath is outputFolder.
std::string SettingsText(const TSoakRound& round, TSoakDirection direction, const std::string& outputFolder);

// The options of a run (after the command), up to the paths.
std::vector<std::string> RunOptions(const TSoakRound& round, TSoakDirection direction,
                                    const std::string& outputFolder, const std::string& passwordFile,
                                    TSoakRandom& random);
// What goes to standard input: the password, unless it is read from a file.
std::string RunInput(const TSoakRound& round, TSoakRandom& random);

}  // namespace larkvault::soak
