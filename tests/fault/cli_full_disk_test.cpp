// larkvault-cli on a disk that fills during a batch, files done one after another
// and beside each other: every row is complete (and decrypts back) or failed with
// the disk-full reason, nothing partial or temporary is left, an older output
// survives the row that failed to replace it, and the counts add up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fault_fixture.h"
#include "core/data_module.h"
#include "fault_sweep.h"
#include "full_disk_batch.h"

namespace larkvault::test {
namespace {

class CliFullDisk : public CliFaultTest, public ::testing::WithParamInterface<TFullDiskCase> {
protected:
    // Each file gets bytes seeded by its index, so every run and case sees the same data; m_plain
    // keeps it for checking decrypted outputs.
    void SetUp() override {
        CliFaultTest::SetUp();
        for (std::size_t i = 0; i < kFullDiskFileSizes.size(); ++i) {
            m_names.push_back(FullDiskFileName(i));
            m_plain[m_names.back()] = RandomBytes(kFullDiskFileSizes[i], static_cast<unsigned>(i));
            WriteFile("plain/" + m_names.back(), m_plain[m_names.back()]);
        }
    }

    // What an encrypted output holds, decrypted by hand under the command line's
    // default cipher settings.
    std::string Opened(const std::string& file, bool fast) const {
        // Every call decrypts into the same "back" file, so the result must be read before the
        // next call.
        const std::string back = Path("back");
        const std::string password = ReadFile("password");
        // Fast and whole outputs are opened by their matching routine, with UTF-8 keys, AES-128,
        // CBC and PKCS7.
        if (fast) {
            TDMCommon::AESDecryptFileFast(file, back, password, TKeyEncoding::UTF8, TKeySize::AES128,
                                          TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                          TChainingMode::CBC);
        } else {
            TDMCommon::AESDecryptFile(file, back, password, TKeyEncoding::UTF8, TKeySize::AES128,
                                      TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                      TChainingMode::CBC, nullptr);
        }
        return ReadFileBytes(back);
    }

    std::vector<std::string> m_names;
    std::map<std::string, std::string> m_plain;
};

TEST_P(CliFullDisk, RowsCompleteOrFailWhole) {
    const TFullDiskCase& c = GetParam();
    std::vector<std::string> method{"-r", "Everything", "--method", c.Fast ? "fast" : "whole"};
    std::string folder = "plain";
    // Decrypt cases first seal all of "plain" with the same method; that run has no full disk and
    // must succeed.
    if (c.Decrypt) {
        std::vector<std::string> seal = method;
        seal.insert(seal.end(), {"-o", Path("sealed"), Path("plain")});
        const ProcessResult sealed = Cli(RunArguments(false, seal));
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        folder = "sealed";
    }
    // Taken once, so every --jobs run must leave the sources unchanged.
    const FileContents sourceFacts = Facts(folder);

    // Each jobs count gets its own small disk at out-N, so one run's files cannot fill another's
    // space.
    for (const int jobs : kFullDiskJobs) {
        SCOPED_TRACE("--jobs " + std::to_string(jobs));
        const std::string out = "out-" + std::to_string(jobs);
        const TSmallDisk disk(Path(out), kSmallDiskBytes);
        // Mounting a small disk may be impossible on this machine; the test is then skipped with
        // the reason.
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Why();
        }
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            // Older outputs are planted only for the files HasOlderOutput selects, to check they
            // survive a failed replacement.
            if (HasOlderOutput(i)) {
                WriteFile(out + "/" + m_names[i], kOlderOnDisk);
            }
        }
        std::vector<std::string> arguments = method;
        arguments.insert(arguments.end(), {"--jobs", std::to_string(jobs), "-o", Path(out), Path(folder)});
        // The log's length before the run, so that LogSince holds only this run's lines.
        const std::size_t logBefore = Logs().size();

        const ProcessResult result = Cli(RunArguments(c.Decrypt, arguments));

        EXPECT_EQ(result.status, 1) << result.err;
        const std::vector<JsonObject> lines = JsonLines(result.out);
        // One row per file plus a final line of counts.
        ASSERT_EQ(lines.size(), m_names.size() + 1) << result.out << result.err;
        TFullDiskRun run{{}, Contents(out), LogSince(logBefore)};
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            run.Rows.push_back({Text(lines[i], "source"), Text(lines[i], "status"), Text(lines[i], "error"),
                                Text(lines[i], "output")});
        }
        // CheckFullDiskRun checks every row against the files and the log, and returns how many
        // rows were done or failed. Opened is how it decrypts outputs.
        const TFullDiskCounts counts = CheckFullDiskRun(
            c, run, Path(out), m_plain, [&](const std::string& file) { return Opened(file, c.Fast); });
        const std::string doneKey = c.Decrypt ? "decrypted" : "encrypted";
        const std::string failedKey = c.Decrypt ? "undecrypted" : "unencrypted";
        // The final line must hold exactly these three keys; nothing is ignored under the
        // "Everything" rule.
        EXPECT_EQ(lines.back(),
                  (JsonObject{{"ignored", 0}, {doneKey, counts.Done}, {failedKey, counts.Failed}}));
        EXPECT_EQ(Facts(folder), sourceFacts);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CliFullDisk, ::testing::ValuesIn(kFullDiskCases), FullDiskCaseName);

}  // namespace
}  // namespace larkvault::test
