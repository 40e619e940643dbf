/*
 * Turns an encrypt or decrypt command line into a batch run. AddOptions binds each option to a
 * member. Execute then starts the data module, collects the sources, builds settings from the rule
 * and overrides, and settles the output folder. It then either previews the plan for --dry-run or
 * hands the rows to RunFiles. RunFiles reads the password only after the settings are checked, so
 * a rule that cannot be run is refused before any password is asked for. A BatchReport observes
 * the run and keeps every row's result, which WriteReport turns into the --report file. The exit
 * status folds in cancellation, failed rows, unreadable sources and a report that could not be
 * written.
 */
#include "app/cli/batch_command.h"

#include <map>

#include <CLI/CLI.hpp>

#include "app/cli/batch_report.h"
#include "app/cli/cli_error.h"
#include "app/cli/data_module_start.h"
#include "app/cli/json_writer.h"
#include "app/cli/path_arguments.h"
#include "app/cli/rules_command.h"
#include "app/cli/usage_text.h"
#include "core/batch/batch_stopped.h"
#include "core/batch/run_batch.h"
#include "core/batch/run_report.h"
#include "core/data_module.h"
#include "core/rules/rule_lookup.h"
#include "core/run/run_steps.h"
#include "core/text/messages.h"
#include "log/log.h"

namespace larkvault {

namespace {

// The words each choice option accepts and the value it stores; AddChoice takes a map's keys as
// the only words the parser allows.
const std::map<std::string, int> kKeyBits{{"128", 0}, {"192", 1}, {"256", 2}};
const std::map<std::string, int> kModes{{"ecb", 0}, {"cbc", 1}};
const std::map<std::string, int> kKeyEncodings{{"ascii", 0}, {"utf8", 1}};
const std::map<std::string, int> kPaddings{{"zero", 0}, {"pkcs7", 1}};
// Maps the method words to the encrypt-method constants, kept as std::int32_t to match m_method.
const std::map<std::string, std::int32_t> kMethods{{"whole", kEncryptMethodWhole},
                                                   {"fast", kEncryptMethodFast}};

// Registers an option whose argument must be one of the map's keys and stores the mapped value in
// target. For example, "--mode cbc" passes the IsMember check and sets target to
// choices.at("cbc"), which is 1. The callback holds choices and target by reference, so both must
// outlive parsing, as the file-scope maps and the command's members do. Without the option, target
// stays an empty optional.
template <typename Value>
void AddChoice(CLI::App& command, const std::string& flags, const std::map<std::string, Value>& choices,
               std::optional<Value>& target, const std::string& help) {
    // IsMember takes a list of names; std::map iterates in key order, so the list is sorted.
    std::vector<std::string> names;
    for (const auto& [name, value] : choices) {
        names.push_back(name);
    }
    command
        .add_option_function<std::string>(
            flags, [&choices, &target](const std::string& name) { target = choices.at(name); }, help)
        ->check(CLI::IsMember(names))
        ->type_name("");
}

// The output folder when it is known before the sources are, so that a folder walk
// can leave it out; empty when outputs go beside their sources.
std::string FixedOutputFolder(const OutputChoice& choice, const TDMCommon& dataModule) {
    // An -o folder wins over the data module's setting.
    if (!choice.folder.empty()) {
        return choice.folder;
    }
    // --beside overrides a custom output path from the settings; with neither, the walk leaves
    // nothing out.
    const bool custom = !choice.beside && dataModule.OutputIndex == kOutputCustomPath;
    return custom ? dataModule.CustomPath : std::string();
}

// "; skipped 2, unreadable 1" for the summary line, or nothing.
std::string PassedOverText(const PathSources& sources) {
    std::string text;
    if (!sources.skipped.empty()) {
        text += "skipped " + std::to_string(sources.skipped.size());
    }
    if (!sources.unreadable.empty()) {
        text += (text.empty() ? "" : ", ") + std::string("unreadable ") +
                std::to_string(sources.unreadable.size());
    }
    // The "; " separator is added only when there is text, so the summary line ends cleanly when
    // nothing was passed over.
    return text.empty() ? text : "; " + text;
}

}  // namespace

std::string BatchCommand::Operation() const {
    return m_direction == TBatchDirection::Encrypt ? "Encrypt" : "Decrypt";
}

// The encrypt text gives BatchOptionsText an extra line saying the password is asked twice;
// decrypt gives it none.
std::string BatchCommand::Usage() const {
    if (m_direction == TBatchDirection::Encrypt) {
        return "usage: larkvault-cli [--data-dir DIR] encrypt [options] PATH...\n\n"
               "Encrypts files under a password, by the rule's choice of file types and method.\n"
               "Every file yields a new file in the output folder; the sources are only read.\n\n" +
               BatchOptionsText("                             (asked twice)\n") + "\n" + ExitStatusText() +
               "\nexample:\n"
               "  $ larkvault-cli encrypt -r \"Documents only\" -o ~/vault ~/papers\n"
               "  Password:\n"
               "  Repeat the password:\n"
               "  Ignored 0, Encrypted 12, Unencrypted 3; output in /home/me/vault/\n";
    }
    return "usage: larkvault-cli [--data-dir DIR] decrypt [options] PATH...\n\n"
           "Decrypts files this program encrypted. Give the rule, password and cipher\n"
           "settings that encrypted them: the files record none of these.\n\n" +
           BatchOptionsText("") + "\n" + ExitStatusText() +
           "\nexample:\n"
           "  $ larkvault-cli decrypt -r \"Documents only\" -o ~/restored ~/vault\n"
           "  Password:\n"
           "  Ignored 3, Decrypted 12, Undecrypted 0; output in /home/me/restored/\n";
}

// Every option writes straight into a member, so the members hold the parsed values once parsing
// returns. Choice options left out stay empty optionals, and BatchSettings passes them on as they
// are.
void BatchCommand::AddOptions(CLI::App& command) {
    command.add_option("PATH", m_paths, "files and folders")->type_name("");
    command.add_option("-r,--rule", m_rule, "the rule")->type_name("");
    AddChoice(command, "--method", kMethods, m_method, "whole or fast");
    auto* const output =
        command.add_option("-o,--output", m_output.folder, "the output folder")->type_name("");
    auto* const beside = command.add_flag("--beside", m_output.beside, "outputs beside their sources");
    // -o and --beside name different places for the outputs, so the parser refuses the two
    // together.
    output->excludes(beside);
    auto* const passwordFile =
        command.add_option("-p,--password-file", m_password.file, "read the password from a file")
            ->type_name("");
    auto* const passwordStdin =
        command.add_flag("--password-stdin", m_password.fromStdin, "read the password from standard input");
    // The password comes from at most one of a file and standard input.
    passwordFile->excludes(passwordStdin);
    AddChoice(command, "--key-bits", kKeyBits, m_keyBitIdx, "128, 192 or 256");
    AddChoice(command, "--mode", kModes, m_modeIdx, "ecb or cbc");
    AddChoice(command, "--key-encoding", kKeyEncodings, m_keyEncodingIdx, "ascii or utf8");
    AddChoice(command, "--padding", kPaddings, m_paddingModeIdx, "zero or pkcs7");
    // Values outside 0..kMaxJobs are refused by the parser; an absent --jobs leaves m_jobs empty.
    command.add_option("--jobs", m_jobs, "files at once, 0 to 8 (0: one per core)")
        ->check(CLI::Range(0, kMaxJobs))
        ->type_name("");
    command.add_flag("--json", m_json, "JSON lines on standard output");
    auto* const report =
        command.add_option("--report", m_reportFile, "write every file's outcome to FILE as CSV")
            ->type_name("");
    auto* const dryRun = command.add_flag("--dry-run", m_dryRun, "write nothing");
    // A dry run writes nothing, so asking for a report file with it is refused.
    report->excludes(dryRun);
    command.add_flag("-q,--quiet", m_quiet, "errors only");
}

// Copies the overrides into TBatchOptions, then checks a named rule before building the settings.
// RefuseDuplicatedRuleName runs first. A problem from RuleProblem, which is given the --method
// choice, becomes a usage error. A name FindRule cannot find only draws a warning, and not with
// --quiet. An empty rule name skips all three checks.
TBatchSettings BatchCommand::BatchSettings(const TDMCommon& dataModule, CommandIo& io) const {
    TBatchOptions options;
    options.EncryptMethod = m_method;
    options.KeyBitIdx = m_keyBitIdx;
    options.ModeIdx = m_modeIdx;
    options.KeyEncodingIdx = m_keyEncodingIdx;
    options.PaddingModeIdx = m_paddingModeIdx;
    options.Jobs = m_jobs;
    // Built once so that both usage errors below point at the same rules command.
    const std::string hint = "larkvault-cli rules \"" + m_rule + "\" shows the rule";
    if (!m_rule.empty()) {
        RefuseDuplicatedRuleName(dataModule.RuleFileToRead(), m_rule);
        if (const auto problem = RuleProblem(dataModule.RuleFileToRead(), m_rule, m_method)) {
            throw CliError(kExitUsage, *problem, hint);
        }
        if (!m_quiet && !FindRule(dataModule.RuleFileToRead(), m_rule)) {
            io.err << "warning: there is no rule \"" << m_rule << "\" in " << dataModule.AppRuleFileName
                   << "; every file is processed whole\n"
                   << "hint: larkvault-cli rules lists the rules\n";
        }
    }
    try {
        return MakeBatchSettings(dataModule, m_rule, options);
    } catch (const ERuleError& error) {
        // A rule error from building the settings is reported the same way as one found above:
        // status 2, same hint.
        throw CliError(kExitUsage, error.what(), hint);
    }
}

// The order of steps matters here. The data module must start before the output folder can be
// known, and the sources are walked with that folder left out. Passed-over entries are reported
// before the settings are checked, so they show even when the rule is then refused.
int BatchCommand::Execute(const GlobalOptions& global, CommandIo& io) {
    if (m_paths.empty()) {
        throw CliError(
            kExitUsage, "no files or folders to " + Name(),
            "name them after the options, for example: larkvault-cli " + Name() + " -o out/ photos/");
    }
    TDMCommon dataModule;
    // A null stream under --quiet keeps the start-up warnings off standard error.
    StartDataModule(dataModule, global, m_quiet ? nullptr : &io.err);

    PathSources sources = CollectPathSources(m_paths, FixedOutputFolder(m_output, dataModule));
    std::vector<TFileRow>& rows = sources.rows;
    // A dry run writes only an info line to the log, not the run-start record a real run gets.
    if (m_dryRun) {
        Log().InfoFmt(Operation() + ": dry run, files=%d rule=%s outputIndex=%d",
                      {rows.size(), m_rule, dataModule.OutputIndex});
    } else {
        LogRunStart(m_direction, rows.size(), m_rule, dataModule.OutputIndex);
    }

    ReportPassedOver(io, sources, m_quiet, Operation());
    const TBatchSettings settings = BatchSettings(dataModule, io);
    const std::string destPath = SettleOutputFolder(m_output, dataModule, m_direction, rows);
    if (m_dryRun) {
        const int status = PreviewRun(settings, rows, destPath, io);
        // PreviewRun always returns kExitOk, so a dry run still ends with status 1 when any source
        // could not be read.
        return sources.unreadable.empty() ? status : kExitFailed;
    }
    return RunFiles(settings, sources, destPath, io);
}

// Prints the plan from PlanBatch without touching any file: one JSON object per row with --json,
// otherwise one text line per row and a closing count. --json wins over --quiet for the rows;
// --quiet alone prints nothing.
int BatchCommand::PreviewRun(const TBatchSettings& settings, const std::vector<TFileRow>& rows,
                             const std::string& destPath, CommandIo& io) const {
    const std::vector<TPlannedRow> plan = PlanBatch(m_direction, settings, rows, destPath);
    for (const TPlannedRow& row : plan) {
        if (m_json) {
            io.out << JsonLine()
                          .Add("source", row.Source)
                          .Add("output", row.Output)
                          .Add("action", PlanActionName(row.Action))
                          .str()
                   << '\n';
        } else if (!m_quiet) {
            io.out << PlanActionName(row.Action) << "  " << row.Source << " -> " << row.Output << '\n';
        }
    }
    if (!m_json && !m_quiet) {
        io.out << "dry run: " << plan.size() << " file(s), nothing was written\n";
    }
    return kExitOk;
}

int BatchCommand::RunFiles(const TBatchSettings& settings, const PathSources& sources,
                           const std::string& destPath, CommandIo& io) {
    const std::vector<TFileRow>& rows = sources.rows;
    const bool encrypt = m_direction == TBatchDirection::Encrypt;
    // Encrypt passes true here, which matches the usage text's note that the password is asked
    // twice.
    const TSecretString password = ReadPassword(m_password, io.in, encrypt);
    if (const std::string warning = PasswordLengthWarning(password, settings.KeyEncoding, settings.KeySize);
        !warning.empty() && !m_quiet) {
        io.err << "warning: " << warning << '\n';
    }
    // The output folder is created only after the password is read and checked for length.
    CreateOutputFolder(destPath);

    // The failed status text is what a row that stopped a list batch is shown with, in the results
    // and in JSON.
    BatchReport report(io, rows,
                       {m_json, m_quiet, Msg(encrypt ? SCnLangStatusUnencrypt : SCnLangStatusUndecrypt)});
    TFileStat fileStat;
    TBatchOutcome outcome = TBatchOutcome::Completed;
    // If RunBatch throws, the progress bar is removed first so the error line is not drawn into
    // it. The report file is still written with the rows reached, and the error becomes status 1.
    // EBatchStopped supplies a message naming its source, and the hint counts the rows finished
    // before the stop.
    try {
        outcome = RunBatch(m_direction, settings, rows, destPath, password.View(), fileStat, report);
    } catch (const std::exception& error) {
        report.Finish();
        Log().LogException(&error, Operation() + ": stopped");
        WriteReport(report);
        const auto* stopped = dynamic_cast<const EBatchStopped*>(&error);
        throw CliError(kExitFailed, stopped != nullptr ? stopped->MessageWithSource() : error.what(),
                       "a rule with a type list stops at the first file that fails; " +
                           std::to_string(report.RowsDone()) + " of " + std::to_string(rows.size()) +
                           " file(s) were done before it");
    }
    report.Finish();
    // A cancelled run still gets the summary and the report below; only the status shows the
    // cancellation.
    if (outcome == TBatchOutcome::Cancelled) {
        Log().WarnFmt("%s: cancelled, after %d of %d file(s)", {Operation(), report.RowsDone(), rows.size()});
        report.PrintError("interrupted: stopped after " + std::to_string(report.RowsDone()) + " of " +
                          std::to_string(rows.size()) + " file(s); the unfinished output was removed");
    }
    LogRunDone(m_direction, destPath, fileStat);
    // The report is written before the summary; if it fails, the exit status is 1.
    const bool reported = WriteReport(report);

    const std::string_view doneKey = encrypt ? SCnLangEncrypted : SCnLangDecrypted;
    const std::string_view notDoneKey = encrypt ? SCnLangUnencrypted : SCnLangUndecrypted;
    // AddIfNonZero leaves "skipped" and "unreadable" out of the JSON summary when they are zero.
    if (m_json) {
        io.out << JsonLine()
                      .Add("ignored", fileStat.Ignored)
                      .Add(encrypt ? "encrypted" : "decrypted", fileStat.Done)
                      .Add(encrypt ? "unencrypted" : "undecrypted", fileStat.NotDone)
                      .AddIfNonZero("skipped", static_cast<std::int64_t>(sources.skipped.size()))
                      .AddIfNonZero("unreadable", static_cast<std::int64_t>(sources.unreadable.size()))
                      .str()
               << '\n';
    } else if (!m_quiet) {
        io.out << Msg(SCnLangStatusIgnored) << ' ' << fileStat.Ignored << ", " << Msg(doneKey) << ' '
               << fileStat.Done << ", " << Msg(notDoneKey) << ' ' << fileStat.NotDone
               << PassedOverText(sources) << "; output in " << destPath << '\n';
    }
    io.out.flush();
    const bool stopped = outcome == TBatchOutcome::Cancelled;
    // Status 1 when the run was cancelled, the report failed, any row failed or any source was
    // unreadable. For example, 12 files encrypted plus one unreadable source still gives 1.
    return stopped || !reported || report.AnyRowFailed() || !sources.unreadable.empty() ? kExitFailed
                                                                                        : kExitOk;
}

// Results holds every row, so rows the batch never reached go into the file with their source
// only.
bool BatchCommand::WriteReport(BatchReport& report) const {
    if (m_reportFile.empty()) {
        return true;
    }
    try {
        WriteRunReport(m_reportFile, report.Results());
        return true;
    } catch (const std::exception& error) {
        Log().LogException(&error, Operation() + ": report");
        report.PrintError(error.what());
        return false;
    }
}

}  // namespace larkvault
