/*
 * Gives each test a scratch root holding a data folder seeded with the test rules, and resolves
 * every relative name against that root, so files, settings, logs and tree snapshots stay inside
 * it. Cli puts the data folder in front of the arguments and hands them to RunCli; Logs and
 * Snapshot read back what a run left behind. SetUp has to run before any run so that data/Rule.ini
 * exists.
 */
#include "cli_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace larkvault::test {

namespace fs = std::filesystem;

void CliTest::SetUp() {
    fs::create_directories(m_root / "data");
    WriteFile("data/Rule.ini", kTestRules);
}

std::string CliTest::Path(const std::string& relative) const {
    return (m_root / relative).string();
}

void CliTest::WriteFile(const std::string& relative, const std::string& content) const {
    const fs::path file = m_root / relative;
    // Parent folders are made first, so a nested name such as "src/sub/c.txt" is written in one
    // call.
    fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << content;
    ASSERT_TRUE(stream.good()) << file;
}

std::string CliTest::ReadFile(const std::string& relative) const {
    std::ifstream stream(m_root / relative, std::ios::binary);
    // A missing file is recorded as a failure but still yields an empty string, so the test goes
    // on.
    EXPECT_TRUE(stream.good()) << "cannot read " << relative;
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

bool CliTest::Exists(const std::string& relative) const {
    return fs::exists(m_root / relative);
}

void CliTest::WriteSettings(const std::string& iniText) const {
    WriteFile("data/Larkvault.ini", iniText);
}

ProcessResult CliTest::Cli(std::vector<std::string> arguments, const std::string& input) const {
    // The option goes before the subcommand: {"decrypt", ...} becomes {"--data-dir", <root>/data,
    // "decrypt", ...}.
    arguments.insert(arguments.begin(), {"--data-dir", DataDir()});
    return RunCli(arguments, input);
}

std::string CliTest::Logs() const {
    std::string all;
    const fs::path folder = m_root / "data" / "logs";
    // A recursive iterator throws on a missing folder, so a run that logged nothing gives an empty
    // string instead.
    if (!fs::exists(folder)) {
        return all;
    }
    // Iteration order is unspecified, so the result suits searching for a line, not comparing
    // whole texts.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream stream(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }
    }
    return all;
}

TreeSnapshot CliTest::Snapshot(const std::string& relative) const {
    TreeSnapshot result;
    const fs::path top = m_root / relative;
    // A missing tree gives an empty snapshot, which differs from that of any tree with entries.
    if (!fs::exists(top)) {
        return result;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        struct stat facts {};
        ::lstat(entry.path().c_str(), &facts);
        std::ostringstream line;
        line << (S_ISDIR(facts.st_mode) ? "dir" : "file") << ' ' << facts.st_size << ' '
             << facts.st_mtim.tv_sec << '.' << facts.st_mtim.tv_nsec;
        if (S_ISREG(facts.st_mode)) {
            // ReadFile takes names below the root, while the map keys are relative to top.
            line << ' ' << ReadFile(fs::relative(entry.path(), m_root).string());
        }
        result[fs::relative(entry.path(), top).string()] = line.str();
    }
    return result;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each line break; a trailing break adds no empty last line.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace larkvault::test
