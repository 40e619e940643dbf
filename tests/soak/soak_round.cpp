/*
 * Draws one random round of the soak test and renders it in the forms the program reads. DrawRound
 * fixes every choice up front: the rule and its model, the cipher the run should use and the one
 * stored in settings, the password, jobs, suffixes and output placement. SettingsText, RunOptions
 * and RunInput then turn that round into the settings file, the argument list and the standard
 * input for either direction. RunOptions and RunInput also draw from the random source, so the
 * sequence of values depends on the order in which they are called.
 */
#include "soak_round.h"

#include <sstream>

namespace larkvault::soak {

namespace {

// Types a rule names: the tree's extensions in either case, and some no file has.
const std::vector<std::string> kRuleTypes{".txt", ".TXT", ".doc", ".jpg", ".zip", ".gz", ".7z",
                                          ".tar", ".rar", ".exe", ".bin", ".dat", ".pdf"};
// Replacement extensions: new ones, and ones that files of the tree or other
// entries carry, which decryption then restores by signature too.
const std::vector<std::string> kReplacements{".lv1", ".LV2", ".dat", ".bin", ".zip", ".txt"};
// The suffixes include a space, parentheses and non-ASCII bytes, so output names are built from
// more than plain letters.
const std::vector<std::string> kSuffixes{"_encpt", "_decpt", " (sealed)", "-\xc3\xa9", "_x"};
// Pieces include quotes, backslashes, tabs, line breaks and multi-byte sequences, so a password
// can hold characters that need care in files and on standard input.
const std::vector<std::string> kPasswordPieces{
    "a", "Z", "7", " ", "!", "pass", "word", "\xc3\xa9", "\xe4\xb8\xad", "\t", "\"", "\\", "\n", "\r\n"};

// The separator before each entry after the first is drawn from separators, so ",|" mixes commas
// and bars within one list.
std::string Joined(const std::vector<std::string>& entries, TSoakRandom& random,
                   const std::string& separators) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            text += separators[random.Below(separators.size())];
            // Blanks after a separator are skipped, but not before an empty entry,
            // which they would hide.
            if (!entries[i].empty() && random.Chance(0.3)) {
                text += ' ';
            }
        }
        text += entries[i];
    }
    return text;
}

void DrawTypes(TSoakRandom& random, TSoakRule& rule, std::string& text) {
    // Types whose files decryption can tell by their content, drawn more often.
    static const std::vector<std::string> kSignatureTypes{".zip", ".rar", ".7z", ".gz", ".tar", ".exe"};
    // Draws one to five entries. The same type can be drawn twice, and the model's first-match
    // rule then decides which replacement applies. Each entry is written as "type>replacement" or
    // as the bare type.
    const std::size_t count = 1 + random.Below(5);
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < count; ++i) {
        std::string type = random.Pick(random.Chance(0.5) ? kSignatureTypes : kRuleTypes);
        std::string replacement = random.Chance(0.5) ? random.Pick(kReplacements) : std::string();
        rule.Types.emplace_back(type, replacement);
        entries.push_back(replacement.empty() ? type : type + ">" + replacement);
    }
    text = Joined(entries, random, "|");
}

void DrawIgnored(TSoakRandom& random, TSoakRule& rule, std::string& text) {
    // Draws one to four entries, duplicates allowed. An added empty entry can land at any of count
    // + 1 positions, so it can produce a leading or trailing separator.
    const std::size_t count = 1 + random.Below(4);
    for (std::size_t i = 0; i < count; ++i) {
        rule.Ignore.push_back(random.Pick(kRuleTypes));
    }
    // An empty entry stands for the files without extension.
    if (random.Chance(0.3)) {
        rule.Ignore.insert(rule.Ignore.begin() + static_cast<std::ptrdiff_t>(random.Below(count + 1)), "");
    }
    text = Joined(rule.Ignore, random, ",|");
}

void DrawRule(TSoakRandom& random, TSoakRound& round) {
    // The stored method is always written into the section, but the model uses it only when the
    // rule is used and falls back to whole-file otherwise. A --method option, drawn 30% of the
    // time, overrides both.
    round.UseRule = random.Chance(0.85);
    round.RuleName = random.Pick(std::vector<std::string>{"Soak", "Soak rule", "Docs & more", "r"});
    const int stored = random.Chance(0.5) ? kMethodWhole : kMethodFast;
    round.Rule.Method = round.UseRule ? stored : kMethodWhole;
    if (random.Chance(0.3)) {
        round.MethodOption = random.Chance(0.5) ? kMethodWhole : kMethodFast;
        round.Rule.Method = *round.MethodOption;
    }
    std::ostringstream section;
    section << "[" << round.RuleName << "]\nEncryptMethod=" << stored << "\n";
    // Variant 0 writes no switch and stays All; 1 and 2 write an ignore list or an encrypt list.
    const std::size_t variant = random.Below(3);
    if (variant == 1) {
        round.Rule.Variant = TSoakVariant::IgnList;
        std::string ignored;
        DrawIgnored(random, round.Rule, ignored);
        section << "IgnoreFileSW=1\nIgnoreFileType=" << ignored << "\n";
    } else if (variant == 2) {
        round.Rule.Variant = TSoakVariant::EncList;
        std::string types;
        DrawTypes(random, round.Rule, types);
        section << "EncryptFileSW=1\nEncryptFileType=" << types << "\n";
        // With both switches on, the encrypt list governs.
        if (random.Chance(0.3)) {
            // The extra ignore list goes into a throwaway rule, so the model keeps only the
            // encrypt list.
            TSoakRule unused;
            std::string ignored;
            DrawIgnored(random, unused, ignored);
            section << "IgnoreFileSW=1\nIgnoreFileType=" << ignored << "\n";
        }
    }
    if (!round.UseRule) {
        // Without -r the model treats every file alike but keeps the method already chosen.
        round.Rule = {TSoakVariant::All, round.Rule.Method, {}, {}};
    }
    // The drawn section sits between two other sections with lists of their own, so reading the
    // wrong section would give different decisions.
    round.RuleFileText = "[Other]\nEncryptMethod=1\nEncryptFileSW=1\nEncryptFileType=.txt>.zip\n\n" +
                         section.str() + "\n[Last]\nIgnoreFileSW=1\nIgnoreFileType=.txt\n";
}

TSoakCipher DrawCipher(TSoakRandom& random) {
    TSoakCipher cipher;
    cipher.KeyBits = random.Pick(std::vector<int>{128, 192, 256});
    cipher.Cbc = random.Chance(0.5);
    cipher.Utf8Key = random.Chance(0.5);
    cipher.Padding = random.Chance(0.5) ? TSoakPadding::Zero : TSoakPadding::Pkcs7;
    return cipher;
}

TSoakOutput DrawOutput(TSoakRandom& random) {
    const std::size_t pick = random.Below(5);
    // Folder is drawn three times in five, CustomPath and Beside once each.
    return pick < 3 ? TSoakOutput::Folder : pick == 3 ? TSoakOutput::CustomPath : TSoakOutput::Beside;
}

int OutputIndex(TSoakOutput output) {
    return output == TSoakOutput::Beside ? 1 : output == TSoakOutput::CustomPath ? 2 : 0;
}

}  // namespace

TSoakRound DrawRound(TSoakRandom& random) {
    TSoakRound round;
    DrawRule(random, round);
    round.Cipher = DrawCipher(random);
    round.Stored = random.Chance(0.5) ? round.Cipher : DrawCipher(random);
    // Draws one to twelve pieces, none of them empty, so back() below always has a character.
    const std::size_t pieces = 1 + random.Below(12);
    for (std::size_t i = 0; i < pieces; ++i) {
        round.Password += random.Pick(kPasswordPieces);
    }
    // One trailing line break is taken as the end of the line it was typed on.
    while (round.Password.back() == '\n' || round.Password.back() == '\r') {
        round.Password.back() = 'q';
    }
    round.PasswordFromFile = random.Chance(0.5);
    round.Jobs = 1 + static_cast<int>(random.Below(8));
    round.JobsFromSettings = random.Chance(0.3);
    round.KeepFileTime = random.Chance(0.8);
    round.EncSuffix = random.Pick(kSuffixes);
    round.DecSuffix = random.Pick(kSuffixes);
    round.EncryptOutput = DrawOutput(random);
    round.DecryptOutput = DrawOutput(random);
    // Writing into the sources is drawn only when encryption output is not Beside, in 30% of those
    // rounds, and then below a source 60% of the time.
    if (round.EncryptOutput != TSoakOutput::Beside && random.Chance(0.3)) {
        round.EncryptIntoSources = random.Chance(0.6) ? TSoakInside::Below : TSoakInside::SourceFolder;
    }
    round.CreateOutputFirst = random.Chance(0.3);
    round.EncryptTwice = random.Chance(0.2);
    round.ReportFile = random.Chance(0.3);
    return round;
}

std::string SettingsText(const TSoakRound& round, TSoakDirection direction, const std::string& outputFolder) {
    const TSoakOutput output =
        direction == TSoakDirection::Encrypt ? round.EncryptOutput : round.DecryptOutput;
    std::ostringstream text;
    // Jobs holds the drawn count only when it comes from settings; otherwise it is 1 and --jobs
    // carries the count. KeyBit maps 128, 192 and 256 to 0, 1 and 2, e.g. (192 - 128) / 64 = 1.
    text << "[Configure]\nOutputIndex=" << OutputIndex(output) << "\nCustomPath=" << outputFolder
         << "\nEncSuffix=" << round.EncSuffix << "\nDecSuffix=" << round.DecSuffix
         << "\nKeepFileTime=" << (round.KeepFileTime ? 1 : 0)
         << "\nJobs=" << (round.JobsFromSettings ? round.Jobs : 1)
         << "\n\n[AESOption]\nKeyBit=" << (round.Stored.KeyBits - 128) / 64
         << "\nMode=" << (round.Stored.Cbc ? 1 : 0) << "\nKeyEncoding=" << (round.Stored.Utf8Key ? 1 : 0)
         << "\nPaddingMode=" << (round.Stored.Padding == TSoakPadding::Pkcs7 ? 1 : 0)
         << "\n\n[LiveUpdate]\nOnStartCheck=0\n";
    return text.str();
}

std::vector<std::string> RunOptions(const TSoakRound& round, TSoakDirection direction,
                                    const std::string& outputFolder, const std::string& passwordFile,
                                    TSoakRandom& random) {
    std::vector<std::string> options{direction == TSoakDirection::Encrypt ? "encrypt" : "decrypt", "--json"};
    if (round.UseRule) {
        options.insert(options.end(), {"-r", round.RuleName});
    }
    if (round.MethodOption) {
        options.insert(options.end(), {"--method", *round.MethodOption == kMethodFast ? "fast" : "whole"});
    }
    // A setting the settings file holds already is given again now and then.
    const TSoakCipher& cipher = round.Cipher;
    const TSoakCipher& stored = round.Stored;
    // A setting that differs from the stored one is always passed, and an equal one only 30% of
    // the time. The Chance draw is made only in that equal case, so the number of random values a
    // call uses varies.
    if (cipher.KeyBits != stored.KeyBits || random.Chance(0.3)) {
        options.insert(options.end(), {"--key-bits", std::to_string(cipher.KeyBits)});
    }
    if (cipher.Cbc != stored.Cbc || random.Chance(0.3)) {
        options.insert(options.end(), {"--mode", cipher.Cbc ? "cbc" : "ecb"});
    }
    if (cipher.Utf8Key != stored.Utf8Key || random.Chance(0.3)) {
        options.insert(options.end(), {"--key-encoding", cipher.Utf8Key ? "utf8" : "ascii"});
    }
    if (cipher.Padding != stored.Padding || random.Chance(0.3)) {
        options.insert(options.end(),
                       {"--padding", cipher.Padding == TSoakPadding::Pkcs7 ? "pkcs7" : "zero"});
    }
    if (!round.JobsFromSettings) {
        options.insert(options.end(), {"--jobs", std::to_string(round.Jobs)});
    }
    const TSoakOutput output =
        direction == TSoakDirection::Encrypt ? round.EncryptOutput : round.DecryptOutput;
    // Folder output passes -o, and CustomPath relies on the settings file alone. Beside passes
    // --beside only half the time and otherwise leaves it to OutputIndex.
    if (output == TSoakOutput::Folder) {
        options.insert(options.end(), {"-o", outputFolder});
    } else if (output == TSoakOutput::Beside && random.Chance(0.5)) {
        options.emplace_back("--beside");
    }
    if (round.PasswordFromFile) {
        options.insert(options.end(), {"--password-file", passwordFile});
    } else {
        options.emplace_back("--password-stdin");
    }
    return options;
}

std::string RunInput(const TSoakRound& round, TSoakRandom& random) {
    if (round.PasswordFromFile) {
        return {};
    }
    // Half the time the password is followed by a newline; nothing is written when the password
    // comes from a file.
    return round.Password + (random.Chance(0.5) ? "\n" : "");
}

}  // namespace larkvault::soak
