// Names and values from outside (file names, rule names, folders from the
// settings) reach the terminal and the log with their control characters
// escaped, so they can neither drive the terminal nor forge a line.
#include "cli_fixture.h"

namespace larkvault::test {
namespace {

class OutsideTextTest : public CliTest {};

const std::string kForgedLine = "\n2026-01-01 00:00:00.000 [ERROR] [T1] forged";

TEST_F(OutsideTextTest, TerminalGetsNoControlCharactersFromNames) {
    WriteFile("src/evil\x1b[2J\r\xC2\x9B.txt", "to be listed");
    WriteFile("src/broken\x07.bin", "twenty bytes, not 16");
    WriteFile("src/two" + kForgedLine, "a name of two lines");

    const ProcessResult dryRun =
        Cli({"encrypt", "--dry-run", "-r", "No\x1b]0;title\x07rule", "-o", Path("out"), Path("src")});
    ASSERT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("evil\\x1b[2J\\x0d\\xc2\\x9b.txt"), std::string::npos) << dryRun.out;
    EXPECT_NE(dryRun.err.find("no rule \"No\\x1b]0;title\\x07rule\""), std::string::npos) << dryRun.err;
    EXPECT_NE(dryRun.out.find("two\\x0a2026-01-01"), std::string::npos) << dryRun.out;

    const ProcessResult failed = Cli({"decrypt", "-o", Path("out"), "--password-stdin", Path("src")}, "pw");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("broken\\x07.bin"), std::string::npos) << failed.err;

    for (const std::string& text : {dryRun.out, dryRun.err, failed.out, failed.err}) {
        for (const char c : text) {
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
        }
        for (const std::string& line : Lines(text)) {
            EXPECT_FALSE(line.starts_with("2026-01-01")) << text;
        }
    }
    // The program's own texts of many lines still come out as lines.
    const ProcessResult help = Cli({"encrypt", "--help"});
    EXPECT_EQ(help.out.find("\\x0a"), std::string::npos) << help.out;
    EXPECT_GT(Lines(help.out).size(), 20u);
}

TEST_F(OutsideTextTest, NameWithALineBreakCannotForgeALogLine) {
    WriteFile("src/a.txt", "plain");
    const std::string output = Path("out" + kForgedLine);

    const ProcessResult result =
        Cli({"encrypt", "-r", "Rule" + kForgedLine, "-o", output, "--password-stdin", Path("src")}, "pw");

    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& line : Lines(Logs())) {
        EXPECT_FALSE(line.starts_with("2026-01-01")) << line;
    }
    EXPECT_NE(Logs().find("dest=" + Path("out") + "\\x0a2026-01-01 00:00:00.000 [ERROR] [T1] forged/"),
              std::string::npos)
        << Logs();
}

}  // namespace
}  // namespace larkvault::test
