/*
 * Turns each PATH argument into rows for the run. A regular file becomes one row with an empty
 * base. A folder becomes one row per file its walk finds, each with the folder as base, and the
 * walk's skipped and unreadable entries are gathered alongside.
 */
#include "app/cli/path_arguments.h"

#include <filesystem>
#include <system_error>

#include "app/cli/cli_error.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

// The folder as the walk names it, so that rows mirror the tree below it.
std::string FolderName(const fs::path& absolute) {
    fs::path folder = absolute;
    // A path ending in a separator, such as "/data/in/", has an empty filename and becomes
    // "/data/in". The root "/" stays as it is.
    if (!folder.has_filename() && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    return folder.string();
}

}  // namespace

PathSources CollectPathSources(const std::vector<std::string>& arguments, const std::string& outputFolder) {
    PathSources sources;
    for (const std::string& argument : arguments) {
        std::error_code error;
        // Made absolute and normalized, so "./b" and "a/../b" name the same file; status follows
        // symbolic links.
        const fs::path path = fs::absolute(fs::path(argument), error).lexically_normal();
        const fs::file_status status = fs::status(path, error);
        if (error) {
            throw CliError(kExitUsage, "cannot read \"" + argument + "\": " + error.message());
        }
        if (fs::is_regular_file(status)) {
            sources.rows.push_back({path.string(), {}});
            continue;
        }
        if (!fs::is_directory(status)) {
            throw CliError(kExitUsage, "\"" + argument + "\" is neither a file nor a folder",
                           "name regular files or folders to process");
        }
        const std::string folder = FolderName(path);
        TFolderWalk walk = WalkFolder(folder, outputFolder);
        for (std::string& file : walk.Files) {
            sources.rows.push_back({std::move(file), folder});
        }
        sources.skipped.insert(sources.skipped.end(), walk.SpecialFiles.begin(), walk.SpecialFiles.end());
        sources.unreadable.insert(sources.unreadable.end(), walk.Unreadable.begin(), walk.Unreadable.end());
    }
    return sources;
}

}  // namespace larkvault
