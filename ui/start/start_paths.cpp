/*
 * Turns relative command-line paths into absolute ones against this process's working folder,
 * which is read only when some path needs it.
 */
#include "ui/start/start_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace larkvault {

namespace {

bool IsRelative(const std::string& path) {
    return !path.empty() && path.front() != '/';
}

// The working folder as the system names it; empty, with errno set, when it is gone.
std::string WorkingFolder() {
    std::vector<char> buffer(256);
    // getcwd fails with ERANGE while the buffer is too small. The buffer doubles from 256 until
    // the path fits; any other error gives an empty result and keeps errno.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

bool MakeStartPathsAbsolute(TWindowStart& start, std::string& error) {
    // Empty and absolute paths need no working folder, so a removed folder does not fail such a
    // start.
    if (std::none_of(start.Paths.begin(), start.Paths.end(), IsRelative)) {
        return true;
    }
    const std::string folder = WorkingFolder();
    if (folder.empty()) {
        error = std::string("the working folder cannot be read (") + std::strerror(errno) +
                "), so the relative paths given name nothing; start again from an existing folder or "
                "give absolute paths";
        return false;
    }
    // The root already ends in a slash: "a" becomes "/a" in "/" and "/home/a" in "/home".
    const std::string prefix = folder == "/" ? folder : folder + '/';
    for (std::string& path : start.Paths) {
        if (IsRelative(path)) {
            path = prefix + path;
        }
    }
    return true;
}

}  // namespace larkvault
