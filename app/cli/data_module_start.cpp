/*
 * Starts the data module for a command and turns its setup failures into usage errors, status 2,
 * each with a hint. A settings file that cannot be read gets one hint; any other settings-file
 * error is taken as an unwritable data folder. With a warnings stream, it then prints the module's
 * settings warnings and a notice when the settings file holds a password in plain text.
 */
#include "app/cli/data_module_start.h"

#include "app/cli/cli_error.h"
#include "core/config/ini_file.h"
#include "core/data_module.h"

namespace larkvault {

void StartDataModule(TDMCommon& dataModule, const GlobalOptions& global, std::ostream* warnings) {
    try {
        dataModule.DataModuleCreate(global.dataDir);
    } catch (const EIniReadError& error) {
        throw CliError(kExitUsage, error.what(),
                       "the settings file must be a readable text file; repair it, or move it away to start "
                       "from the defaults");
    } catch (const EIniFileException& error) {
        throw CliError(kExitUsage, error.what(),
                       "the data folder must be writable; choose another with --data-dir DIR or "
                       "LARKVAULT_DATA_DIR");
    }
    // A null stream, as the batch commands pass under --quiet, prints no warnings at all.
    if (warnings != nullptr) {
        for (const std::string& warning : dataModule.SettingsWarnings) {
            *warnings << "warning: " << warning << '\n';
        }
        // The secret store is the window's: the command line only says how to move it.
        if (dataModule.HoldsLegacyPassword()) {
            *warnings << "warning: " << dataModule.AppIniFileName
                      << " holds a password in plain text (Password in [Configure]); start the window "
                         "(larkvault) once to move it into the system's secret store, or delete the line\n";
        }
    }
}

}  // namespace larkvault
