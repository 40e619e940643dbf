// larkvault-cli on a disk that fills during a batch, files done one after another
// and beside each other: every row is complete (and decrypts back) or failed with
// the disk-full reason, nothing partial or temporary is left, an older output
// survives the row that failed to replace it, and the counts add up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "cli_fault_fixture.h"
#include "core/data_module.h"
#include "fault_sweep.h"
#include "full_disk_batch.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using larkvault::test::HasOlderOutput;
using larkvault::test::kFullDiskFileSizes;
using larkvault::test::kSmallDiskBytes;
using larkvault::test::TSmallDisk;
using ::testing::HasSubstr;

const std::string kOlderOnDisk = "an older output";

class CliFullDisk : public CliFaultTest {
protected:
    void SetUp() override {
        CliFaultTest::SetUp();
        for (std::size_t i = 0; i < kFullDiskFileSizes.size(); ++i) {
            m_names.push_back("f" + std::to_string(i) + ".txt");
            m_plain[m_names.back()] =
                larkvault::test::RandomBytes(kFullDiskFileSizes[i], static_cast<unsigned>(i));
            WriteFile("plain/" + m_names.back(), m_plain[m_names.back()]);
        }
    }

    // What an encrypted output holds, decrypted by hand under the command line's
    // default cipher settings.
    std::string Opened(const std::string& file, bool fast) const {
        const std::string back = Path("back");
        const std::string password = ReadFile("password");
        if (fast) {
            TDMCommon::AESDecryptFileFast(file, back, password, TKeyEncoding::UTF8, TKeySize::AES128,
                                          TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                          TChainingMode::CBC);
        } else {
            TDMCommon::AESDecryptFile(file, back, password, TKeyEncoding::UTF8, TKeySize::AES128,
                                      TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                      TChainingMode::CBC, nullptr);
        }
        return larkvault::test::ReadFileBytes(back);
    }

    void Fill(bool decrypt, bool fast);

    std::vector<std::string> m_names;
    std::map<std::string, std::string> m_plain;
};

void CliFullDisk::Fill(bool decrypt, bool fast) {
    std::vector<std::string> method{"-r", "Everything", "--method", fast ? "fast" : "whole"};
    std::string folder = "plain";
    if (decrypt) {
        std::vector<std::string> seal = method;
        seal.insert(seal.end(), {"-o", Path("sealed"), Path("plain")});
        const ProcessResult sealed = Cli(RunArguments(false, seal));
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        folder = "sealed";
    }
    const FileContents sourceFacts = Facts(folder);
    const std::string doneStatus = decrypt ? "Decrypted" : "Encrypted";
    const std::string failedStatus = decrypt ? "Undecrypt" : "Unencrypt";
    const std::string diskFull = std::strerror(ENOSPC);

    for (const std::string jobs : {"1", "2", "4"}) {
        SCOPED_TRACE("--jobs " + jobs);
        const std::string out = "out-" + jobs;
        const TSmallDisk disk(Path(out), kSmallDiskBytes);
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Why();
        }
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (HasOlderOutput(i)) {
                WriteFile(out + "/" + m_names[i], kOlderOnDisk);
            }
        }
        std::vector<std::string> arguments = method;
        arguments.insert(arguments.end(), {"--jobs", jobs, "-o", Path(out), Path(folder)});
        const std::size_t logBefore = Logs().size();

        const ProcessResult result = Cli(RunArguments(decrypt, arguments));

        EXPECT_EQ(result.status, 1) << result.err;
        const std::vector<JsonObject> lines = JsonLines(result.out);
        ASSERT_EQ(lines.size(), m_names.size() + 1) << result.out << result.err;
        const FileContents written = Contents(out);
        const std::string log = LogSince(logBefore);
        std::set<std::string> expectedNames;
        std::int64_t done = 0;
        std::int64_t failed = 0;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            const std::string name = fs::path(Text(lines[i], "source")).filename().string();
            SCOPED_TRACE(name);
            const std::size_t index = static_cast<std::size_t>(std::stoul(name.substr(1)));
            const auto output = written.find(name);
            if (Text(lines[i], "status") == doneStatus) {
                ++done;
                expectedNames.insert(name);
                EXPECT_EQ(Text(lines[i], "error"), "");
                EXPECT_EQ(Text(lines[i], "output"), Path(out + "/" + name));
                ASSERT_NE(output, written.end());
                EXPECT_TRUE((decrypt ? output->second : Opened(Path(out + "/" + name), fast)) ==
                            m_plain[name]);
                continue;
            }
            ++failed;
            EXPECT_EQ(Text(lines[i], "status"), failedStatus);
            EXPECT_THAT(Text(lines[i], "error"), HasSubstr(diskFull));
            EXPECT_EQ(Text(lines[i], "output"), "");
            EXPECT_THAT(log, HasSubstr(Text(lines[i], "source")));
            if (HasOlderOutput(index)) {
                expectedNames.insert(name);
                ASSERT_NE(output, written.end());
                EXPECT_EQ(output->second, kOlderOnDisk);
            }
        }
        std::set<std::string> writtenNames;
        for (const auto& [name, bytes] : written) {
            writtenNames.insert(name);
        }
        EXPECT_EQ(writtenNames, expectedNames);
        const std::string doneKey = decrypt ? "decrypted" : "encrypted";
        const std::string failedKey = decrypt ? "undecrypted" : "unencrypted";
        EXPECT_EQ(lines.back(), (JsonObject{{"ignored", 0}, {doneKey, done}, {failedKey, failed}}));
        // Else the disk never filled, or nothing fitted: the batch showed nothing.
        EXPECT_GT(done, 0);
        EXPECT_GT(failed, 0);
        EXPECT_EQ(Facts(folder), sourceFacts);
    }
}

TEST_F(CliFullDisk, EncryptWhole) {
    Fill(false, false);
}

TEST_F(CliFullDisk, EncryptFast) {
    Fill(false, true);
}

TEST_F(CliFullDisk, DecryptWhole) {
    Fill(true, false);
}

TEST_F(CliFullDisk, DecryptFast) {
    Fill(true, true);
}

}  // namespace
}  // namespace larkvault::test
