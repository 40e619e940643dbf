/*
 * Turns command-line paths into the ordered list of files a run processes. Each argument is made
 * absolute and classified: a regular file is taken alone with an empty base folder, and a folder
 * is walked recursively, each directory read fully, sorted, and its regular files appended depth
 * first with the named folder as their base. Any read failure stops the whole collection with a
 * CliError.
 */
#include "app/cli/source_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/cli/cli_error.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

CliError CannotRead(const fs::path& path, const std::error_code& error) {
    return CliError(kExitUsage, "cannot read \"" + path.string() + "\": " + error.message());
}

void WalkFolder(const fs::path& folder, const std::string& baseFolder, std::vector<SourceFile>& sources) {
    std::error_code error;
    std::vector<fs::path> entries;
    // Stops at the first error from opening or stepping; the throw below then discards the entries
    // gathered so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    if (error) {
        throw CannotRead(folder, error);
    }
    // Byte order of the names, whatever the locale: "B.txt" sorts before "a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    for (const fs::path& entry : entries) {
        // One lstat per entry: a walk of many small files is mostly these calls.
        struct stat facts {};
        // lstat does not follow links, so a link to a folder is not S_ISDIR here and is never
        // walked into.
        if (::lstat(entry.c_str(), &facts) != 0) {
            throw CannotRead(entry, std::error_code(errno, std::generic_category()));
        }
        if (S_ISDIR(facts.st_mode)) {
            WalkFolder(entry, baseFolder, sources);
            continue;
        }
        // A link counts as the file it points to; a dangling link or a link to a
        // folder is no file of the tree.
        if (S_ISLNK(facts.st_mode) && ::stat(entry.c_str(), &facts) != 0) {
            continue;
        }
        // For a followed link the size is the target's, from the second stat.
        if (S_ISREG(facts.st_mode)) {
            sources.push_back({entry.string(), baseFolder, static_cast<std::uint64_t>(facts.st_size)});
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
            // e.g. "/data/docs/" becomes "/data/docs"; the root "/" is kept as it is.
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
