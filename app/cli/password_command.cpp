/*
 * Starts the data module as the window does and prints one password generated from the settings to
 * standard output. An empty result from GetPassword is treated as settings that allow no password,
 * and exits with status 2.
 */
#include "app/cli/password_command.h"

#include <CLI/CLI.hpp>

#include "app/cli/cli_error.h"
#include "app/cli/data_module_start.h"
#include "core/data_module.h"
#include "io/secret_string.h"
#include "log/log.h"

namespace larkvault {

std::string PasswordCommand::Usage() const {
    return R"(usage: larkvault-cli [--data-dir DIR] password

Prints a new random password from the system's random source: 16, 24 or 32
characters for the settings' key size (KeyBit 0, 1, 2), drawn from the upper-case
letters, lower-case letters and digits that PswUpper, PswLow and PswNum allow
(all three by default). The password is printed only, never stored or logged.

  -h, --help    show this text
)";
}

// No options are added here; --help is the only one the usage lists.
void PasswordCommand::AddOptions(CLI::App& /*command*/) {}

int PasswordCommand::Execute(const GlobalOptions& global, CommandIo& io) {
    TDMCommon dataModule;
    StartDataModule(dataModule, global, &io.err);
    const TSecretString password = dataModule.GetPassword();
    if (password.empty()) {
        throw CliError(
            kExitUsage,
            "the settings allow no password: KeyBit is not 0, 1 or 2, or PswUpper, PswLow and PswNum "
            "are all off",
            "correct them in " + dataModule.AppIniFileName);
    }
    // Only the length goes to the log; the password's text reaches nothing but standard output.
    Log().InfoFmt("GetPassword: generated, length=%d (content not logged)", {password.size()});
    io.out << password.View() << '\n';
    io.out.flush();
    return kExitOk;
}

}  // namespace larkvault
