#include "data_module_start.h"

#include "cli_error.h"
#include "dm_common.h"
#include "ini_file.h"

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
