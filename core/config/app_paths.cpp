/*
 * Works out the program's, data, log and home folders from the process's executable link,
 * environment variables and the password database. Every folder result passes through FolderText,
 * so each one is absolute and normalized with exactly one trailing "/". That is why LogFolder can
 * simply append "logs" to what DataFolder returns.
 */
#include "core/config/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace larkvault {

namespace {

std::string FolderText(const std::filesystem::path& folder) {
    // absolute resolves a relative folder against the current directory at call time, and
    // lexically_normal drops "." and ".." parts without touching the disk, so "/a/b/../c" becomes
    // "/a/c".
    std::string text = std::filesystem::absolute(folder).lexically_normal().string();
    if (!text.ends_with('/')) {
        text += '/';
    }
    return text;
}

std::string Environment(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        // The password database is asked only when HOME is unset or empty; sysconf can return -1
        // for no fixed limit, and 16384 bytes is used then.
        const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            home = found->pw_dir;
        }
    }
    return home;
}

}  // namespace

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read (no /proc), the result is an empty string rather than an error.
    return error ? std::string() : FolderText(program.parent_path());
}

std::string DataFolder(const std::string& dataDirOverride) {
    if (!dataDirOverride.empty()) {
        return FolderText(dataDirOverride);
    }
    const std::string fromEnvironment = Environment("LARKVAULT_DATA_DIR");
    if (!fromEnvironment.empty()) {
        return FolderText(fromEnvironment);
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const std::filesystem::path xdgDataHome = Environment("XDG_DATA_HOME");
    if (xdgDataHome.is_absolute()) {
        return FolderText(xdgDataHome / "larkvault");
    }
    return FolderText(std::filesystem::path(HomeFolder()) / ".local/share/larkvault");
}

std::string LogFolder(const std::string& dataFolder) {
    return dataFolder + "logs";
}

std::string ExpandHomeFolder(const std::string& path) {
    if (path != "~" && !path.starts_with("~/")) {
        return path;
    }
    std::string home = HomeFolder();
    if (home.empty()) {
        return path;
    }
    // A home such as "/home/u/" loses its trailing "/", so "~/x" becomes "/home/u/x" rather than
    // "/home/u//x".
    if (home.size() > 1 && home.ends_with('/')) {
        home.pop_back();
    }
    // With a home of "/", only the "~" is dropped, so "~/x" becomes "/x" rather than "//x".
    return home == "/" ? path.substr(1) : home + path.substr(1);
}

std::string InstalledDataFolder(const std::string& programFolder) {
    return FolderText(std::filesystem::path(programFolder) / LARKVAULT_DATA_FROM_PROGRAM);
}

}  // namespace larkvault
