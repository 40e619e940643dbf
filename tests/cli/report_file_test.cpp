// --report FILE: every file's outcome as CSV, also when the run stops.
#include <filesystem>

#include "cli_fixture.h"
#include "report_csv.h"

namespace larkvault::test {
namespace {

using larkvault::test::ParseCsv;
using larkvault::test::UnescapeName;
using Csv = std::vector<std::vector<std::string>>;

class ReportFileTest : public CliTest {
protected:
    Csv Report() const { return ParseCsv(ReadFile("report.csv")); }
};

TEST_F(ReportFileTest, EveryFileIsReportedWithItsOutcome) {
    WriteFile("plain.txt", "plain text to encrypt");
    ASSERT_EQ(Cli({"encrypt", "-o", Path("enc"), "--password-stdin", Path("plain.txt")}, "pw").status, 0);
    WriteFile("enc/broken, \"odd\" \xff.bin", "twenty bytes, not 16");

    const ProcessResult result =
        Cli({"decrypt", "--report", Path("report.csv"), "-o", Path("dec"), "--password-stdin",
             Path("enc/plain.txt"), Path("enc/broken, \"odd\" \xff.bin")},
            "pw");
    // One failed file makes the run exit 1, yet the report below still has a row for each of the
    // two sources.
    EXPECT_EQ(result.status, 1) << result.err;
    const Csv csv = Report();
    // One header row, then one row per source in the order the sources were given.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"name", "status", "reason", "source", "output", "size"}));
    // The size column is the source's byte count: 32 for the encrypted enc/plain.txt here, and 20
    // for the broken file below.
    EXPECT_EQ(csv[1], (std::vector<std::string>{"plain.txt", "Decrypted", "", Path("enc/plain.txt"),
                                                Path("dec/plain.txt"), "32"}));
    ASSERT_EQ(csv[2].size(), 6u);
    // The name field holds a comma, double quotes and a raw 0xff byte, so it is compared after
    // UnescapeName to prove the CSV and the name escaping give back the exact bytes.
    EXPECT_EQ(UnescapeName(csv[2][0]), "broken, \"odd\" \xff.bin");
    EXPECT_EQ(csv[2][1], "Undecrypt");
    // A failed file always carries a reason.
    EXPECT_NE(csv[2][2], "");
    EXPECT_EQ(UnescapeName(csv[2][3]), Path("enc/broken, \"odd\" \xff.bin"));
    // A file that failed to decrypt has no output path.
    EXPECT_EQ(csv[2][4], "");
    EXPECT_EQ(csv[2][5], "20");
}

// A list run stops at a failing file: the report has it, and the files after it
// with no status.
TEST_F(ReportFileTest, AStoppedRunReportsTheFilesItDidNotReach) {
    WriteFile("src/a.txt", "a text long enough for a Fast head");
    WriteFile("src/b.txt", "short");
    // Under the "Fast text" rule the list fails at the 5-byte b.txt, so the run never reaches
    // c.txt.
    WriteFile("src/c.txt", "another text long enough for a Fast head");

    const ProcessResult result =
        Cli({"encrypt", "-r", "Fast text", "--report", Path("report.csv"), "-o", Path("out"),
             "--password-stdin", Path("src/a.txt"), Path("src/b.txt"), Path("src/c.txt")},
            "pw");
    EXPECT_EQ(result.status, 1) << result.err;
    const Csv csv = Report();
    // The header, a.txt, the failed b.txt and the unreached c.txt.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[1][1], "Encrypted");
    EXPECT_EQ(csv[2][1], "Unencrypt");
    EXPECT_NE(csv[2][2], "") << "why it stopped";
    // An unreached file keeps its name, source and size (the 40 bytes of c.txt) but has empty
    // status, reason and output.
    EXPECT_EQ(csv[3], (std::vector<std::string>{"c.txt", "", "", Path("src/c.txt"), "", "40"}));
}

TEST_F(ReportFileTest, AReportThatCannotBeWrittenFailsTheRunWithItsName) {
    WriteFile("src/a.txt", "a text");
    // The report's folder does not exist, so the only step that can fail is writing the report.
    const ProcessResult result = Cli({"encrypt", "--report", Path("no/such/folder/report.csv"), "-o",
                                      Path("out"), "--password-stdin", Path("src/a.txt")},
                                     "pw");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(Path("no/such/folder/report.csv")), std::string::npos) << result.err;
    // The encryption was finished before the report failed, so only the exit status and the error
    // message show the failure.
    EXPECT_TRUE(Exists("out/a.txt")) << "the run itself was done";
}

TEST_F(ReportFileTest, ADryRunWritesNoReport) {
    WriteFile("src/a.txt", "a text");
    const ProcessResult result =
        Cli({"encrypt", "--dry-run", "--report", Path("report.csv"), "-o", Path("out"), Path("src/a.txt")});
    // The dry run exits with 2 and leaves no report file behind.
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_FALSE(Exists("report.csv"));
}

}  // namespace
}  // namespace larkvault::test
