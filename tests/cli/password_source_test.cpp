// Where the password comes from, and that it never reaches a log file.
#include "cli_fixture.h"

namespace larkvault::test {
namespace {

struct PasswordCase {
    const char* name;
    bool fromFile;        // otherwise standard input
    std::string content;  // of the file or of standard input
    bool equalsPw;        // whether the password taken is "pw"
};

const PasswordCase kPasswordCases[] = {
    {"file_without_line_break", true, "pw", true},
    {"file_with_line_break", true, "pw\n", true},
    {"file_with_windows_line_break", true, "pw\r\n", true},
    {"file_with_two_line_breaks_keeps_one", true, "pw\n\n", false},
    {"stdin_with_line_break", false, "pw\n", true},
    {"stdin_with_trailing_blank_keeps_it", false, "pw \n", false},
};

class PasswordSourceTest : public CliTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordSourceTest, OneTrailingLineBreakIsRemoved) {
    const PasswordCase& c = GetParam();
    WriteFile("a.txt", "secret content.");
    WriteFile("pw-file", c.content);
    std::vector<std::string> arguments{"encrypt", "-o", Path("enc")};
    if (c.fromFile) {
        arguments.insert(arguments.end(), {"--password-file", Path("pw-file")});
    } else {
        arguments.push_back("--password-stdin");
    }
    arguments.push_back(Path("a.txt"));
    ASSERT_EQ(Cli(arguments, c.fromFile ? "" : c.content).status, 0);

    // PKCS7 padding tells a wrong password: decrypting with "pw" shows which one was taken.
    // The content is 15 bytes, so its padding holds no random byte and the outcome
    // does not vary between runs.
    const ProcessResult decrypted =
        Cli({"decrypt", "-o", Path("dec"), "--password-stdin", Path("enc/a.txt")}, "pw");
    EXPECT_EQ(decrypted.status, c.equalsPw ? 0 : 1) << decrypted.err;
    if (c.equalsPw) {
        EXPECT_EQ(ReadFile("dec/a.txt"), "secret content.");
    } else {
        EXPECT_FALSE(Exists("dec/a.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, PasswordSourceTest, ::testing::ValuesIn(kPasswordCases),
                         [](const ::testing::TestParamInfo<PasswordCase>& testCase) {
                             return testCase.param.name;
                         });

TEST_F(PasswordSourceTest, NoLogEverHoldsThePassword) {
    const std::string password = "Zq7-unusual-Passw0rd-x9";
    WriteFile("src/a.txt", "content a, long enough for anything");
    WriteFile("src/b.txt", "tiny");
    WriteFile("pw-file", password + "\n");
    // A successful run from a file, a failing decryption from standard input, a list
    // batch that stops, a dry run and a generated password.
    EXPECT_EQ(Cli({"encrypt", "-o", Path("enc"), "-p", Path("pw-file"), Path("src")}).status, 0);
    EXPECT_EQ(Cli({"decrypt", "-o", Path("dec"), "--password-stdin", Path("src")}, password).status, 1);
    EXPECT_EQ(
        Cli({"encrypt", "-r", "Fast text", "-o", Path("fast"), "--password-stdin", Path("src")}, password)
            .status,
        1);
    EXPECT_EQ(
        Cli({"encrypt", "--dry-run", "-o", Path("dry"), "--password-stdin", Path("src")}, password).status,
        0);
    const ProcessResult generated = Cli({"password"});
    ASSERT_EQ(generated.status, 0);
    const std::string generatedPassword = Lines(generated.out).at(0);

    const std::string allLogs = Logs();
    ASSERT_NE(allLogs.find("Encrypt: start, files=2 rule= outputIndex=0"), std::string::npos) << allLogs;
    EXPECT_NE(allLogs.find("Encrypt: done, dest=" + Path("enc") + "/ ignored=0 encrypted=2 unencrypted=0"),
              std::string::npos)
        << allLogs;
    EXPECT_NE(allLogs.find("GetPassword: generated, length=16 (content not logged)"), std::string::npos);
    EXPECT_EQ(allLogs.find(password), std::string::npos);
    EXPECT_EQ(allLogs.find(generatedPassword), std::string::npos);
}

}  // namespace
}  // namespace larkvault::test
