#include "app/cli/data_module_start.h"

#include "app/cli/cli_error.h"
#include "core/data_module.h"
#include "core/config/ini_file.h"

namespace larkvault {

void StartDataModule(TDMCommon& dataModule, const GlobalOptions& global) {
    try {
        dataModule.DataModuleCreate(global.dataDir);
    } catch (const EIniFileException& error) {
        throw CliError(kExitUsage, error.what(),
                       "the data folder must be writable; choose another with --data-dir DIR or "
                       "LARKVAULT_DATA_DIR");
    }
}

}  // namespace larkvault
