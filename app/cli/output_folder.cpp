/*
 * Settles and creates the folder a run writes its outputs to. SettleOutputFolder maps the command
 * line onto one of the settings' output policies and passes it to SettleDestPath, with a picker
 * standing in for the window's folder dialog. When no path comes back, it logs the run's warning
 * and raises a usage error worded for the policy in force. CreateOutputFolder is a separate step
 * that makes the settled folder.
 */
#include "app/cli/output_folder.h"

#include <filesystem>
#include <system_error>

#include "app/cli/cli_error.h"
#include "core/run/run_steps.h"

namespace larkvault {

namespace fs = std::filesystem;

std::string SettleOutputFolder(const OutputChoice& choice, const TDMCommon& dataModule,
                               TBatchDirection direction, std::vector<TFileRow>& rows) {
    // --output is the folder the window's picker would have returned.
    const int policy = !choice.folder.empty() ? kOutputAsk
                       : choice.beside        ? kOutputBeside
                                              : dataModule.OutputIndex;
    const TFolderPicker picker =
        choice.folder.empty() ? TFolderPicker{} : [&choice] { return choice.folder; };
    if (auto destPath = SettleDestPath(policy, dataModule.CustomPath, rows, picker)) {
        return *destPath;
    }
    LogRunNoDestination(direction);
    const std::string hint =
        "give --output DIR or --beside, or set OutputIndex to 1 (beside the sources) or 2 "
        "(the folder CustomPath) in " +
        dataModule.AppIniFileName;
    // Each known policy gets its own message; only the beside case has no settings hint, because
    // the settings are not what failed there.
    if (policy == kOutputCustomPath) {
        throw CliError(kExitUsage, "the settings name no output folder (CustomPath is empty)", hint);
    }
    if (policy == kOutputAsk) {
        throw CliError(kExitUsage, "no output folder: the settings ask for one before each run", hint);
    }
    if (policy == kOutputBeside) {
        throw CliError(kExitUsage, "no output folder: there are no files to put outputs beside");
    }
    throw CliError(kExitUsage,
                   "no output folder: the settings hold the unknown output policy OutputIndex=" +
                       std::to_string(dataModule.OutputIndex),
                   hint);
}

void CreateOutputFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (!error && fs::is_directory(fs::path(folder))) {
        return;
    }
    // A name that ends in a separator hides a file of that name from a lookup, and
    // the creation then says only that the name exists: look without it.
    const fs::path path = fs::path(folder).has_filename() ? fs::path(folder) : fs::path(folder).parent_path();
    std::error_code ignored;
    const bool inTheWay = fs::exists(fs::symlink_status(path, ignored)) && !fs::is_directory(path, ignored);
    // If create_directories reported no error but the path is still not a folder, something else
    // must hold the name. The message then says so instead of giving an empty error text.
    const std::string reason = inTheWay || !error ? "a file of that name is in the way" : error.message();
    throw CliError(kExitUsage, "cannot create the output folder \"" + folder + "\": " + reason);
}

}  // namespace larkvault
