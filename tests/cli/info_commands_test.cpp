// rules, password and md5.
#include <algorithm>
#include <cctype>

#include "cli_fixture.h"

namespace larkvault::test {
namespace {

class InfoCommandsTest : public CliTest {};

TEST_F(InfoCommandsTest, RulesListsTheNamesInFileOrder) {
    const ProcessResult result = Cli({"rules"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{"Everything", "Text only", "Fast text", "Bad method", "Path in extension"}));
}

TEST_F(InfoCommandsTest, RuleShowsItsListSplitIntoEntries) {
    const ProcessResult result = Cli({"rules", "text ONLY"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(".doc -> .dat"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  .txt\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ok"), std::string::npos) << result.out;
}

TEST_F(InfoCommandsTest, RuleThatCannotBeRunIsShownAndRefused) {
    const ProcessResult bad = Cli({"rules", "Bad method"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("EncryptMethod"), std::string::npos) << bad.out;
    EXPECT_NE(bad.err.find("error: "), std::string::npos);

    const ProcessResult missing = Cli({"rules", "No such rule"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("No such rule"), std::string::npos) << missing.err;
}

TEST_F(InfoCommandsTest, PasswordFollowsTheKeySizeAndTheAllowedCharacters) {
    const ProcessResult byDefault = Cli({"password"});
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;
    const std::string first = Lines(byDefault.out).at(0);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return std::isalnum(c) != 0; }));

    WriteSettings("[AESOption]\nKeyBit=2\n[Configure]\nPswLow=0\nPswUpper=0\nPswNum=1\n");
    const std::string digits = Lines(Cli({"password"}).out).at(0);
    EXPECT_EQ(digits.size(), 32u);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c) != 0; }));
}

TEST_F(InfoCommandsTest, PasswordRefusesSettingsThatAllowNoCharacters) {
    WriteSettings("[Configure]\nPswLow=0\nPswUpper=0\nPswNum=0\n");
    const ProcessResult result = Cli({"password"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("hint: "), std::string::npos);
}

TEST_F(InfoCommandsTest, Md5PrintsEveryReadableFileAndFailsForTheOthers) {
    WriteFile("abc.txt", "abc");
    WriteFile("empty", "");
    const ProcessResult result = Cli({"md5", Path("abc.txt"), Path("missing"), Path("empty")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{"900150983CD24FB0D6963F7D28E17F72  " + Path("abc.txt"),
                                        "D41D8CD98F00B204E9800998ECF8427E  " + Path("empty")}));
    EXPECT_NE(result.err.find(Path("missing")), std::string::npos) << result.err;
}

}  // namespace
}  // namespace larkvault::test
