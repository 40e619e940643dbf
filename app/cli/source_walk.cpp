#include "source_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli_error.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

CliError CannotRead(const fs::path& path, const std::error_code& error) {
    return CliError(kExitUsage, "cannot read \"" + path.string() + "\": " + error.message());
}

void WalkFolder(const fs::path& folder, const std::string& baseFolder, std::vector<SourceFile>& sources) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) {
        throw CannotRead(folder, error);
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename().native() < b.path().filename().native();
              });
    for (const fs::directory_entry& entry : entries) {
        const fs::file_status linkStatus = entry.symlink_status(error);
        if (error) {
            throw CannotRead(entry.path(), error);
        }
        if (fs::is_directory(linkStatus)) {
            WalkFolder(entry.path(), baseFolder, sources);
            continue;
        }
        // A dangling link or a link to a folder is no file of the tree.
        const fs::file_status status = entry.status(error);
        if (!error && fs::is_regular_file(status)) {
            sources.push_back({entry.path().string(), baseFolder, entry.file_size(error)});
        }
    }
}

}  // namespace

std::vector<SourceFile> CollectSources(const std::vector<std::string>& arguments) {
    std::vector<SourceFile> sources;
    for (const std::string& argument : arguments) {
        std::error_code error;
        const fs::path path = fs::absolute(fs::path(argument), error).lexically_normal();
        const fs::file_status status = fs::status(path, error);
        if (error) {
            throw CannotRead(argument, error);
        }
        if (fs::is_directory(status)) {
            // A trailing separator would otherwise leave an empty file name.
            fs::path folder = path;
            if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
                folder = folder.parent_path();
            }
            WalkFolder(folder, folder.string(), sources);
        } else if (fs::is_regular_file(status)) {
            sources.push_back({path.string(), std::string(), fs::file_size(path, error)});
        } else {
            throw CliError(kExitUsage, "\"" + argument + "\" is neither a file nor a folder",
                           "name regular files or folders to process");
        }
    }
    return sources;
}

}  // namespace larkvault
