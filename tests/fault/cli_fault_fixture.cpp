/*
 * Runs larkvault-cli under the fault shim and inspects what it leaves behind. FaultyCli puts the
 * fault's settings into environment variables and preloads the shim. It runs the command line and
 * restores the environment when it returns, so the test process's own environment is unchanged
 * afterwards. Contents and Facts snapshot a folder so that tests can compare it before and after a
 * run. JsonLines, Text and Number read the --json output one line at a time.
 */
#include "cli_fault_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "file_test_support.h"
#include "scratch_folder.h"

namespace larkvault::test {

namespace fs = std::filesystem;

namespace {

// The tests write and remove files of megabytes by the hundred: in memory when the
// machine allows, not through a disk.
const bool kUsesMemoryTempFolder = larkvault::test::PreferMemoryTempFolder();

// Environment variables set for a child and put back as they were.
class TScopedEnvironment final {
public:
    TScopedEnvironment() = default;
    // Puts back every saved value and unsets each name that had none.
    ~TScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value) {
        // The previous value is saved before overwriting, so the destructor can restore it.
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace

void CliFaultTest::SetUp() {
    CliTest::SetUp();
    WriteFile("password", "fault-test password");
}

ProcessResult CliFaultTest::FaultyCli(const std::vector<std::string>& arguments,
                                      const larkvault::test::TIoFault& fault) const {
    using namespace larkvault::test;
    TScopedEnvironment environment;
    // The child inherits this process's environment, so the shim is loaded into larkvault-cli only
    // for this call.
    environment.Set("LD_PRELOAD", LARKVAULT_FAULT_SHIM_PATH);
    // The AddressSanitizer build: the shim comes before the sanitizer's runtime.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // Any ASAN_OPTIONS already set are kept, and the flag is appended after a colon.
    environment.Set("ASAN_OPTIONS",
                    std::string(asanOptions == nullptr ? "" : asanOptions) + ":verify_asan_link_order=0");
    // Each fault field travels as a string: booleans as "1" or "0", and numbers in decimal.
    environment.Set(kFaultPatternVariable, fault.Pattern);
    environment.Set(kFaultOnWriteVariable, fault.OnWrite ? "1" : "0");
    environment.Set(kFaultBytesVariable, std::to_string(fault.Bytes));
    environment.Set(kFaultErrorVariable, std::to_string(fault.Error));
    environment.Set(kFaultRefuseKernelCopyVariable, fault.RefuseKernelCopy ? "1" : "0");
    environment.Set(kFaultOnCloseVariable, fault.OnClose ? "1" : "0");
    // The variables stay set until environment is destroyed after Cli returns.
    return Cli(arguments);
}

std::vector<std::string> CliFaultTest::RunArguments(bool decrypt, std::vector<std::string> options) const {
    // Prepends the command word and the common flags. For example, decrypt with {"-o", x} becomes
    // {"decrypt", "--json", "-p", <password file>, "-o", x}.
    options.insert(options.begin(), {decrypt ? "decrypt" : "encrypt", "--json", "-p", Path("password")});
    return options;
}

FileContents CliFaultTest::Contents(const std::string& relative) const {
    FileContents contents;
    const fs::path top = Path(relative);
    // A missing folder yields an empty map, which equals "nothing was written".
    if (!fs::exists(top)) {
        return contents;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        const std::string name = fs::relative(entry.path(), top).string();
        // Folders themselves are not listed, so an empty subfolder leaves no trace in the map.
        if (entry.is_directory()) {
            continue;
        }
        // Links and other special files get a marker rather than their target's bytes, so they
        // still show up in the map.
        contents[name] = entry.is_regular_file() ? larkvault::test::ReadFileBytes(entry.path())
                                                 : std::string("<not a regular file>");
    }
    return contents;
}

FileContents CliFaultTest::Facts(const std::string& relative) const {
    // Each value is prefixed with the modification time in seconds and nanoseconds. A file
    // rewritten with the same bytes therefore compares unequal.
    FileContents facts = Contents(relative);
    for (auto& [name, bytes] : facts) {
        struct stat info {};
        ::stat((fs::path(Path(relative)) / name).c_str(), &info);
        bytes =
            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " + bytes;
    }
    return facts;
}

std::string CliFaultTest::FilesBelow(const std::string& relative) const {
    // canonical resolves links the way the shim sees paths, and it throws if the folder does not
    // exist.
    return fs::canonical(Path(relative)).string() + "/*";
}

std::vector<JsonObject> CliFaultTest::JsonLines(const std::string& out) {
    std::vector<JsonObject> objects;
    for (const std::string& line : Lines(out)) {
        objects.push_back(ParseFlatJson(line));
    }
    return objects;
}

std::string CliFaultTest::Text(const JsonObject& object, const std::string& key) {
    const auto it = object.find(key);
    // A missing key gives an empty string; a key holding a number makes std::get throw.
    return it == object.end() ? std::string() : std::get<std::string>(it->second);
}

std::int64_t CliFaultTest::Number(const JsonObject& object, const std::string& key) {
    const auto it = object.find(key);
    // A missing key gives -1, which no real count has.
    return it == object.end() ? -1 : std::get<std::int64_t>(it->second);
}

}  // namespace larkvault::test
