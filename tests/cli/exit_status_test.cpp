// Exit statuses: 0 every file handled as the rule says, 1 a file failed or the
// run stopped, 2 a usage or setup error (and then nothing is written).
#include <filesystem>

#include "cli_fixture.h"

namespace larkvault::test {
namespace {

// One run of the CLI. status is the exit code it must return, and errorText is a substring that
// must appear on standard error. An empty errorText matches any standard error, since find("")
// returns 0.
struct ExitCase {
    const char* name;
    // An argument is replaced only when it equals a whole placeholder; a value such as "--jobs=8"
    // passes through unchanged.
    std::vector<std::string> arguments;  // "{src}", "{out}", "{pw}", "{nope}" stand for paths
    std::string input;
    int status;
    std::string errorText;  // expected on standard error
};

// The instantiation below turns each name into a test name by changing every non-alphanumeric
// character to '_'. Names must therefore stay distinct after that mapping.
const ExitCase kExitCases[] = {
    {"help", {"--help"}, "", 0, ""},
    {"version", {"--version"}, "", 0, ""},
    {"command help", {"encrypt", "--help"}, "", 0, ""},
    {"every file encrypted", {"encrypt", "-o", "{out}", "--password-stdin", "{src}"}, "pw", 0, ""},
    {"files the rule copies are handled",
     {"encrypt", "-r", "Text only", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     0,
     ""},
    {"rule not in the rule file runs every file whole",
     {"encrypt", "-r", "No such rule", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     0,
     "warning:"},
    {"list rule stops at a file too short for Fast",
     {"encrypt", "-r", "Fast text", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     1,
     "error:"},
    {"md5 of a missing file", {"md5", "{nope}"}, "", 1, "nope"},
    {"no command", {}, "", 2, "no command"},
    {"unknown command", {"shred", "{src}"}, "", 2, "error:"},
    {"unknown option", {"encrypt", "--frobnicate", "-o", "{out}", "{src}"}, "pw", 2, "frobnicate"},
    {"no paths", {"encrypt", "-o", "{out}", "--password-stdin"}, "pw", 2, "no files or folders"},
    {"missing source", {"encrypt", "-o", "{out}", "--password-stdin", "{nope}"}, "pw", 2, "nope"},
    {"password as an argument",
     {"encrypt", "--password", "pw", "-o", "{out}", "{src}"},
     "",
     2,
     "command line"},
    {"no password and no terminal", {"encrypt", "-o", "{out}", "{src}"}, "", 2, "no terminal"},
    {"empty password",
     {"encrypt", "-o", "{out}", "--password-stdin", "{src}"},
     "\n",
     2,
     "Please enter a password!"},
    {"missing password file", {"encrypt", "-o", "{out}", "-p", "{nope}", "{src}"}, "", 2, "nope"},
    {"two password sources",
     {"encrypt", "-o", "{out}", "-p", "{pw}", "--password-stdin", "{src}"},
     "pw",
     2,
     "error:"},
    {"no output folder under the default policy",
     {"encrypt", "--password-stdin", "{src}"},
     "pw",
     2,
     "--output"},
    {"output and beside together",
     {"encrypt", "-o", "{out}", "--beside", "--password-stdin", "{src}"},
     "pw",
     2,
     "error:"},
    {"key size not offered",
     {"encrypt", "--key-bits", "100", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "error:"},
    {"rule that cannot be run",
     {"encrypt", "-r", "Bad method", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "EncryptMethod"},
    {"rule whose replacement extension leaves the output folder",
     {"encrypt", "-r", "Path in extension", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "replacement extension"},
    {"md5 without files", {"md5"}, "", 2, "no files"},
    // --jobs takes 0 (one per core) to 8 files at once.
    {"jobs one per core",
     {"encrypt", "--jobs", "0", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     0,
     ""},
    {"jobs one", {"encrypt", "--jobs", "1", "-o", "{out}", "--password-stdin", "{src}"}, "pw", 0, ""},
    {"jobs most", {"encrypt", "--jobs=8", "-o", "{out}", "--password-stdin", "{src}"}, "pw", 0, ""},
    {"jobs too many",
     {"encrypt", "--jobs", "9", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "--jobs"},
    {"jobs below zero",
     {"decrypt", "--jobs", "-1", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "--jobs"},
    {"jobs not a number",
     {"encrypt", "--jobs", "two", "-o", "{out}", "--password-stdin", "{src}"},
     "pw",
     2,
     "--jobs"},
    {"jobs without value",
     {"encrypt", "-o", "{out}", "--password-stdin", "{src}", "--jobs"},
     "pw",
     2,
     "--jobs"},
};

// Used with ExitCase parameters by StatusAndMessage, and as a plain CliTest fixture by the TEST_F
// cases at the end of this file.
class ExitStatusTest : public CliTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatusTest, StatusAndMessage) {
    const ExitCase& c = GetParam();
    // Every case sees the same inputs. a.txt holds 5 bytes, which is why the "Fast text" case
    // stops with status 1. The pw file ends in a line break, for the -p case.
    WriteFile("src/a.txt", "short");
    WriteFile("src/b.png", "not really a picture");
    WriteFile("pw", "pw\n");
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        // "{nope}" names a path that is never written, so the cases expecting "nope" in the error
        // see the path echoed back.
        const std::map<std::string, std::string> placeholders{
            {"{src}", Path("src")}, {"{out}", Path("out")}, {"{pw}", Path("pw")}, {"{nope}", Path("nope")}};
        const auto it = placeholders.find(argument);
        arguments.push_back(it == placeholders.end() ? argument : it->second);
    }
    const ProcessResult result = Cli(arguments, c.input);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.errorText), std::string::npos) << result.err;
    // Status 2 must come before anything is written. With "missing source", for example, standard
    // error must hold both "nope" and "error: ", and the out folder must not exist.
    if (c.status == 2) {
        EXPECT_FALSE(Exists("out")) << "a usage error must write nothing";
        EXPECT_NE(result.err.find("error: "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitStatusTest, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& testCase) {
                             std::string name = testCase.param.name;
                             for (char& c : name) {
                                 // The cast to unsigned char keeps std::isalnum defined for bytes
                                 // above 0x7F. "md5 of a missing file" becomes
                                 // md5_of_a_missing_file.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// A regular file at "blocker" means the folder "blocker/data" can never be created, so the
// settings cannot be saved. The run must end with status 2, give a hint, and print nothing to
// standard output.
TEST_F(ExitStatusTest, DataFolderWhereNoSettingsCanBeWrittenIsASetupError) {
    WriteFile("blocker", "a file where the data folder should be");
    // Calls RunCli directly with an explicit --data-dir instead of going through Cli.
    const ProcessResult result = RunCli({"--data-dir", Path("blocker/data"), "password"});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("error: "), std::string::npos);
    EXPECT_NE(result.err.find("hint: "), std::string::npos);
    EXPECT_TRUE(result.out.empty());
}

// A list rule handles files in the order a, b, c. When b fails, the output already written for a
// stays, and c is never started.
TEST_F(ExitStatusTest, ListRuleThatStopsReportsTheFailingFileAndTouchesNoLaterOne) {
    // With these contents, a.txt is the only file the rule finishes.
    WriteFile("src/a.txt", "0123456789abcdefXYZ");  // long enough for Fast
    WriteFile("src/b.txt", "short");                // too short: stops the batch
    WriteFile("src/c.txt", "0123456789abcdefXYZ");  // never reached
    const ProcessResult result =
        Cli({"encrypt", "-r", "Fast text", "-o", Path("out"), "--password-stdin", Path("src")}, "pw");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("error: "), std::string::npos) << result.err;
    EXPECT_TRUE(Exists("out/a.txt"));
    // A file that fails leaves no partial output behind.
    EXPECT_FALSE(Exists("out/b.txt"));
    EXPECT_FALSE(Exists("out/c.txt"));
}

}  // namespace
}  // namespace larkvault::test
