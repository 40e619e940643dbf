// rules, password and md5.
#include <algorithm>
#include <cctype>

#include "cli_fixture.h"

namespace larkvault::test {
namespace {

class InfoCommandsTest : public CliTest {};

// Each line of standard output is one rule name, in the order of the sections in the rule file.
TEST_F(InfoCommandsTest, RulesListsTheNamesInFileOrder) {
    const ProcessResult result = Cli({"rules"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"Everything", "Text only", "Fast text",
                                                           "Bad method", "Path in extension"}));
}

TEST_F(InfoCommandsTest, RuleShowsItsListSplitIntoEntries) {
    // "text ONLY" finds "Text only", so a rule is looked up by name without regard to case.
    const ProcessResult result = Cli({"rules", "text ONLY"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The listing shows the replacement extension as ".doc -> .dat", then each list entry on its
    // own line indented by two spaces, then the rule's state.
    EXPECT_NE(result.out.find(".doc -> .dat"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  .txt\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ok"), std::string::npos) << result.out;
}

TEST_F(InfoCommandsTest, RuleThatCannotBeRunIsShownAndRefused) {
    // A rule that cannot run is still printed, naming the key at fault, but the command ends with
    // status 2.
    const ProcessResult bad = Cli({"rules", "Bad method"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("EncryptMethod"), std::string::npos) << bad.out;
    EXPECT_NE(bad.err.find("error: "), std::string::npos);

    const ProcessResult missing = Cli({"rules", "No such rule"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("No such rule"), std::string::npos) << missing.err;
}

// Two rules of one name: a name alone cannot say which one is meant.
TEST_F(InfoCommandsTest, DuplicatedRuleNamesAreListedWithAWarningAndRefusedByName) {
    // Sections are numbered from 1: Docs 1, Media 2, docs 3, Tail 4, Media 5, DOCS 6. Names
    // grouped without regard to case give Docs three times (1, 3 and 6) and Media twice (2 and 5).
    // Each warning quotes the spelling seen first.
    WriteFile("data/Rule.ini",
              "[Docs]\nEncryptMethod=0\n[Media]\n[docs]\nEncryptMethod=1\n[Tail]\n[Media]\n[DOCS]\n");
    WriteFile("src/a.txt", "0123456789abcdefXYZ");

    const ProcessResult list = Cli({"rules"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.out), (std::vector<std::string>{"Docs", "Media", "docs", "Tail", "Media", "DOCS"}));
    EXPECT_EQ(Lines(list.err),
              (std::vector<std::string>{
                  "warning: 3 rules are named \"Docs\" (sections 1, 3 and 6); larkvault-cli runs none of "
                  "them by name",
                  "warning: 2 rules are named \"Media\" (sections 2 and 5); larkvault-cli runs none of them "
                  "by name"}));

    // Every command that names a duplicated rule, whatever its spelling or command, is refused and
    // points to the sections involved.
    const struct {
        std::vector<std::string> Arguments;
        std::string Places;
    } refused[] = {
        {{"encrypt", "-r", "docs", "-o", Path("out"), "--password-stdin", Path("src")},
         "(sections 1, 3 and 6)"},
        {{"decrypt", "-r", "Media", "-o", Path("out"), "--password-stdin", Path("src")},
         "(sections 2 and 5)"},
        {{"encrypt", "--dry-run", "-r", "DOCS", "-o", Path("out"), "--password-stdin", Path("src")},
         "(sections 1, 3 and 6)"},
        {{"rules", "Docs"}, "(sections 1, 3 and 6)"},
    };
    for (const auto& c : refused) {
        const ProcessResult result = Cli(c.Arguments, "pw");
        EXPECT_EQ(result.status, 2) << c.Arguments[2] << ": " << result.err;
        EXPECT_NE(result.err.find("error: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.Places), std::string::npos) << result.err;
        // The check runs after each command, so any refused run that created "out" makes every
        // later check fail too.
        EXPECT_FALSE(Exists("out")) << "a refused run must write nothing";
    }

    // Tail appears once, so it runs normally even with the duplicates in the same file.
    const ProcessResult once =
        Cli({"encrypt", "-r", "Tail", "-o", Path("out"), "--password-stdin", Path("src")}, "pw");
    EXPECT_EQ(once.status, 0) << once.err;
}

// With default settings the password has 16 characters, all letters or digits. KeyBit=2 with only
// digits allowed gives 32 digits.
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

// With lowercase, uppercase and digits all turned off there are no characters to draw from. The
// command ends with status 2, prints nothing to standard output, and gives a hint.
TEST_F(InfoCommandsTest, PasswordRefusesSettingsThatAllowNoCharacters) {
    WriteSettings("[Configure]\nPswLow=0\nPswUpper=0\nPswNum=0\n");
    const ProcessResult result = Cli({"password"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("hint: "), std::string::npos);
}

// Each digest is uppercase hex, then two spaces, then the path as given. "abc" and the empty file
// give the known MD5 values. The missing file is reported on standard error and makes the status
// 1, but the other files are still printed in order.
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
