/*
 * Runs the rules command. Without a name it prints the data module's rule names and sends warnings
 * about an empty file or shared names to standard error. With a name it refuses a shared name,
 * finds the rule, prints its keys in two aligned columns with each type list split into entries,
 * then the check result. A rule that cannot be run ends in a usage error once the listing is
 * flushed.
 */
#include "app/cli/rules_command.h"

#include <CLI/CLI.hpp>

#include "app/cli/cli_error.h"
#include "app/cli/data_module_start.h"
#include "core/data_module.h"
#include "core/rules/rule_file.h"
#include "core/rules/rule_lookup.h"
#include "core/rules/rule_type_lists.h"

namespace larkvault {

namespace {

// "EncryptFileType" (15 characters) is the longest key printed, so it gets two spaces and every
// value starts in column 18.
constexpr int kKeyColumn = 17;

std::string MethodText(std::int32_t method) {
    switch (method) {
        case kEncryptMethodWhole:
            return "0 (Whole)";
        case kEncryptMethodFast:
            return "1 (Fast)";
        default:
            return std::to_string(method) + " (unknown)";
    }
}

std::string SwitchText(bool on) {
    return on ? "1 (on)" : "0 (off)";
}

std::string ValueText(const std::string& value) {
    return value.empty() ? "(empty)" : value;
}

std::string TypeText(const std::string& type) {
    return type.empty() ? "(no extension)" : type;
}

void PrintKey(std::ostream& out, const std::string& key, const std::string& value) {
    // Pads with kKeyColumn minus the key's length, so a key must be no longer than kKeyColumn.
    out << key << std::string(kKeyColumn - key.size(), ' ') << value << '\n';
}

void PrintEntry(std::ostream& out, const std::string& entry) {
    // Entries sit two columns right of the values: 19 spaces, then e.g. "docx".
    out << std::string(kKeyColumn + 2, ' ') << entry << '\n';
}

// "1", "1 and 3", "1, 3 and 4": the places counted from 1, as a person counts sections.
std::string PlacesText(const std::vector<std::size_t>& places) {
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) {
            // Trace for {0, 2, 3}: "1", then ", 3", then " and 4", since only the last gap gets "
            // and ".
            text += i + 1 == places.size() ? " and " : ", ";
        }
        text += std::to_string(places[i] + 1);
    }
    return text;
}

std::string DuplicateText(const TDuplicateRule& duplicate) {
    // e.g. "Docs" at places {1, 4} gives "2 rules are named "Docs" (sections 2 and 5)".
    return std::to_string(duplicate.Places.size()) + " rules are named \"" + duplicate.Name +
           "\" (sections " + PlacesText(duplicate.Places) + ")";
}

}  // namespace

void RefuseDuplicatedRuleName(const std::string& ruleFileName, const std::string& ruleName) {
    // Places are counted from 0 among the sections read from the file; one place or none returns
    // quietly.
    const std::vector<std::size_t> places = RulePlaces(ReadRuleList(ruleFileName), ruleName);
    if (places.size() > 1) {
        throw CliError(kExitUsage,
                       DuplicateText({ruleName, places}) + " in " + ruleFileName +
                           "; the name does not say which one is meant",
                       "give each rule its own name in " + ruleFileName);
    }
}

std::string RulesCommand::Usage() const {
    return R"(usage: larkvault-cli [--data-dir DIR] rules [NAME]

Without NAME, prints the names of the rules in the rule file, one a line, in file
order, and warns about a name that more than one rule holds. With NAME, prints
the rule's keys, its type lists split into their entries, and whether the rule
can be run; the exit status is 2 when it cannot, or when more than one rule holds
the name.

  NAME          a rule's name as the rule file writes it (letter case aside)
  -h, --help    show this text
)";
}

void RulesCommand::AddOptions(CLI::App& command) {
    command.add_option("NAME", m_rule, "a rule")->type_name("");
}

int RulesCommand::Execute(const GlobalOptions& global, CommandIo& io) {
    TDMCommon dataModule;
    StartDataModule(dataModule, global, &io.err);
    if (m_rule.empty()) {
        std::vector<std::string> rules;
        dataModule.GetRuleList(rules);
        for (const std::string& rule : rules) {
            io.out << rule << '\n';
        }
        if (rules.empty()) {
            io.err << "warning: no rules in " << dataModule.RuleFileToRead() << '\n';
        }
        // Warnings come after the names and go to standard error, so standard output holds only
        // the names, one a line.
        for (const TDuplicateRule& duplicate : DuplicateRules(rules)) {
            io.err << "warning: " << DuplicateText(duplicate)
                   << "; larkvault-cli runs none of them by name\n";
        }
        return kExitOk;
    }
    // Refused before the lookup, so a shared name fails with its section list instead of one of
    // the rules being picked.
    RefuseDuplicatedRuleName(dataModule.RuleFileToRead(), m_rule);
    const std::optional<std::string> rule = FindRule(dataModule.RuleFileToRead(), m_rule);
    if (!rule) {
        throw CliError(kExitUsage, "there is no rule \"" + m_rule + "\" in " + dataModule.RuleFileToRead(),
                       "larkvault-cli rules lists the rules");
    }

    const TRuleValues values = dataModule.GetRuleValue(m_rule);
    const std::string& encryptTypes = values.EncryptFileType;
    const std::string& ignoreTypes = values.IgnoreFileType;

    io.out << '[' << *rule << "]\n";
    PrintKey(io.out, "EncryptMethod", MethodText(values.EncryptMethod));
    PrintKey(io.out, "EncryptFileSW", SwitchText(values.EncryptFileSW));
    PrintKey(io.out, "EncryptFileType", ValueText(encryptTypes));
    // No entries are printed when the split yields nothing; an entry with a replacement prints as
    // "type -> replacement".
    if (const auto entries = SplitEncryptFileType(encryptTypes)) {
        for (const TFileTypeEntry& entry : *entries) {
            PrintEntry(io.out,
                       TypeText(entry.FileType) + (entry.Replaced.empty() ? "" : " -> " + entry.Replaced));
        }
    }
    PrintKey(io.out, "IgnoreFileSW", SwitchText(values.IgnoreFileSW));
    PrintKey(io.out, "IgnoreFileType", ValueText(ignoreTypes));
    // An empty ignore list prints only "(empty)", with no entries below it.
    if (!ignoreTypes.empty()) {
        for (const std::string& type : SplitIgnoreFileType(ignoreTypes)) {
            PrintEntry(io.out, TypeText(type));
        }
    }
    const std::optional<std::string> problem = RuleProblem(dataModule.RuleFileToRead(), m_rule);
    PrintKey(io.out, "check", problem ? *problem : "ok, the rule can be run");
    // Flushed before the throw, so the whole listing, check line included, is out before the
    // error.
    io.out.flush();
    if (problem) {
        throw CliError(kExitUsage, *problem, "correct the rule in " + dataModule.RuleFileToRead());
    }
    return kExitOk;
}

}  // namespace larkvault
