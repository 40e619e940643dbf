/*
 * Builds the whole parser and runs the chosen command. RunCommand registers each command as a
 * subcommand with its own help flag and refuses password arguments before parsing. After parsing,
 * it answers in a fixed order: a command's --help, the program's --help, --version, an empty
 * --data-dir, and then the one parsed command. Each error becomes an "error:" line, with an
 * optional hint, and an exit status: CliError carries its own, parse and settings-file errors give
 * 2, and any other exception gives 1. RunCli wraps the real streams so every command's text is
 * made printable on the way out.
 */
#include "app/cli/cli_app.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/cli/batch_command.h"
#include "app/cli/cli_error.h"
#include "app/cli/md5_command.h"
#include "app/cli/password_command.h"
#include "app/cli/password_source.h"
#include "app/cli/printable_stream.h"
#include "app/cli/rules_command.h"
#include "app/cli/usage_text.h"
#include "core/config/ini_document.h"
#include "core/data_module.h"

namespace larkvault {

namespace {

const char* const kHelpHint = "larkvault-cli --help shows the commands and their options";

void PrintError(std::ostream& err, const std::string& message, const std::string& hint) {
    err << "error: " << message << '\n';
    if (!hint.empty()) {
        err << "hint: " << hint << '\n';
    }
    err.flush();
}

// A help text, one line per write, as the text output takes line breaks.
void PrintLines(std::ostream& out, const std::string& text) {
    // Writes the text line by line, each piece keeping its '\n'; "a\nb" is written as "a\n", then
    // "b".
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        out << std::string_view(text).substr(start, next - start);
        start = next;
    }
}

// The order here is the order the subcommands are registered and searched in.
std::vector<std::unique_ptr<Command>> MakeCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<EncryptCommand>());
    commands.push_back(std::make_unique<DecryptCommand>());
    commands.push_back(std::make_unique<RulesCommand>());
    commands.push_back(std::make_unique<PasswordCommand>());
    commands.push_back(std::make_unique<Md5Command>());
    return commands;
}

int RunCommand(const std::vector<std::string>& arguments, CommandIo& io) {
    const std::vector<std::unique_ptr<Command>> commands = MakeCommands();
    GlobalOptions global;
    bool help = false;
    bool version = false;

    CLI::App app("", "larkvault-cli");
    // Help is ours: the parser's text is for programmers, and a command's required
    // arguments must not stand in the way of its --help.
    app.set_help_flag();
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    const CLI::Option* const dataDirOption = app.add_option("--data-dir", global.dataDir)->type_name("");
    // Zero commands are allowed, so --help and --version work alone; more than one is a parse
    // error.
    app.require_subcommand(0, 1);

    std::vector<bool> commandHelp(commands.size(), false);
    std::vector<CLI::App*> subcommands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        CLI::App* const sub = app.add_subcommand(commands[i]->Name(), commands[i]->Description());
        sub->set_help_flag();
        // The flag only records which command's help was asked for; i is captured by value for
        // each command.
        sub->add_flag_callback("-h,--help", [&commandHelp, i] { commandHelp[i] = true; });
        // Options the command does not know, such as --data-dir given after the command name, pass
        // up to the main parser.
        sub->fallthrough();
        commands[i]->AddOptions(*sub);
        subcommands.push_back(sub);
    }

    try {
        // Runs before parsing, so such arguments are refused even on a line the parser would also
        // reject.
        RefusePasswordArguments(arguments);
    } catch (const CliError& error) {
        PrintError(io.err, error.what(), error.Hint());
        return error.ExitStatus();
    }
    try {
        // The parser takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // The hint points at the command's own --help if parsing got as far as a command.
        const auto chosen = std::find_if(subcommands.begin(), subcommands.end(),
                                         [](const CLI::App* sub) { return sub->parsed(); });
        const std::string hint = chosen == subcommands.end()
                                     ? kHelpHint
                                     : "larkvault-cli " + (*chosen)->get_name() + " --help shows its options";
        PrintError(io.err, error.what(), hint);
        return kExitUsage;
    }

    // A command's --help is answered before the program's, and before any check that would need
    // its arguments.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commandHelp[i]) {
            PrintLines(io.out, commands[i]->Usage());
            return kExitOk;
        }
    }
    if (help) {
        PrintLines(io.out, ProgramUsage());
        return kExitOk;
    }
    if (version) {
        io.out << "larkvault-cli " << TDMCommon::GetBuildInfo() << '\n';
        return kExitOk;
    }
    // An empty name would quietly mean the usual data folder, not the one meant.
    if (dataDirOption->count() > 0 && global.dataDir.empty()) {
        PrintError(io.err, "--data-dir needs a folder name; it was given an empty one",
                   "leave --data-dir out to use the usual data folder");
        return kExitUsage;
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!subcommands[i]->parsed()) {
            continue;
        }
        try {
            return commands[i]->Execute(global, io);
        } catch (const CliError& error) {
            PrintError(io.err, error.what(), error.Hint());
            return error.ExitStatus();
        } catch (const EIniFileException& error) {
            // A settings or rule file that cannot be used: nothing was done.
            PrintError(io.err, error.what(), {});
            return kExitUsage;
        } catch (const std::exception& error) {
            PrintError(io.err, error.what(), {});
            return kExitFailed;
        }
    }
    // Reached only when no subcommand was parsed, which require_subcommand(0, 1) allows.
    PrintError(io.err, "no command given", kHelpHint);
    return kExitUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, CommandIo& io) {
    // The one way out for text: names and values from outside reach the terminal
    // with their control characters escaped, wherever a command prints them.
    PrintableStreamBuf outText(io.out.rdbuf());
    PrintableStreamBuf errText(io.err.rdbuf());
    std::ostream out(&outText);
    std::ostream err(&errText);
    // The wrapped err keeps the original's unitbuf setting, so error lines still appear at once.
    err.setf(io.err.flags() & std::ios::unitbuf);
    // The original err becomes rawErr, the stream the progress bar draws on.
    CommandIo printable{io.in, out, err, io.errTerminalFd, &io.err};
    return RunCommand(arguments, printable);
}

}  // namespace larkvault
