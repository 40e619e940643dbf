#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "scratch_folder.h"

namespace larkvault::test {

// The rules the tests run under, written as the data folder's Rule.ini.
inline constexpr const char* kTestRules = R"([Everything]
EncryptMethod=0

[Text only]
EncryptMethod=0
EncryptFileSW=1
EncryptFileType=.txt|.doc>.dat

[Fast text]
EncryptMethod=1
EncryptFileSW=1
EncryptFileType=.txt

[Bad method]
EncryptMethod=7

[Path in extension]
EncryptFileSW=1
EncryptFileType=.txt>/../h.txt
)";

// What a tree looks like: every entry's kind, size, modification time and content.
using TreeSnapshot = std::map<std::string, std::string>;

// A temporary folder per test with a data folder holding the test rules, and
// larkvault-cli run against that data folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string Path(const std::string& relative) const;
    std::string DataDir() const { return Path("data"); }
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Replaces the settings file; the next run adds the sections it lacks.
    void WriteSettings(const std::string& iniText) const;

    // larkvault-cli --data-dir <data> arguments...
    ProcessResult Cli(std::vector<std::string> arguments, const std::string& input = {}) const;
    // Every log file's content, concatenated.
    std::string Logs() const;

    TreeSnapshot Snapshot(const std::string& relative) const;

private:
    const larkvault::test::TScratchFolder m_folder;
    const std::filesystem::path& m_root = m_folder.Path();
};

// Lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace larkvault::test
