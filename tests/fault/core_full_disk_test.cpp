// A disk that fills during a batch, rows run one after another and beside each
// other: every row is complete (and decrypts back) or failed with the disk-full
// reason, nothing partial or temporary is left, an older output survives the row
// that failed to replace it, and the counts add up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "core/data_module.h"
#include "core_fault_fixture.h"
#include "fault_sweep.h"
#include "full_disk_batch.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kOlderOnDisk = "an older output";

class FullDisk : public TFaultFixture {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kFullDiskFileSizes.size(); ++i) {
            m_names.push_back("f" + std::to_string(i) + ".txt");
            m_plain.push_back(RandomBytes(kFullDiskFileSizes[i], static_cast<unsigned>(i)));
            Write("plain/" + m_names.back(), m_plain.back());
        }
    }

    std::vector<TFileRow> Rows(const std::string& folder) const {
        std::vector<TFileRow> rows;
        for (const std::string& name : m_names) {
            rows.push_back({Real(folder) + "/" + name, {}});
        }
        return rows;
    }

    // What an encrypted output holds, decrypted by hand.
    std::string Opened(const std::string& file, bool fast) const {
        const std::string back = (m_folder.Path() / "back").string();
        if (fast) {
            TDMCommon::AESDecryptFileFast(file, back, kBatchPassword, TKeyEncoding::UTF8, TKeySize::AES128,
                                          TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                          TChainingMode::CBC);
        } else {
            TDMCommon::AESDecryptFile(file, back, kBatchPassword, TKeyEncoding::UTF8, TKeySize::AES128,
                                      TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding,
                                      TChainingMode::CBC, nullptr);
        }
        return ReadFileBytes(back);
    }

    void Fill(bool decrypt, bool fast);

    std::vector<std::string> m_names;
    std::vector<std::string> m_plain;
};

void FullDisk::Fill(bool decrypt, bool fast) {
    std::string folder = "plain";
    if (decrypt) {
        const TFaultyBatch sealed =
            Run(TBatchDirection::Encrypt, Settings(fast, false, 1), Rows("plain"), "sealed");
        ASSERT_EQ(sealed.Stat.Done, static_cast<std::int64_t>(m_names.size())) << sealed.Log;
        folder = "sealed";
    }
    const TFileContents sourceFacts = Facts(folder);
    const std::string doneStatus = decrypt ? "Decrypted" : "Encrypted";
    const std::string failedStatus = decrypt ? "Undecrypt" : "Unencrypt";
    const std::string diskFull = std::strerror(ENOSPC);

    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const std::string out = "out-" + std::to_string(jobs);
        const TSmallDisk disk(m_folder.Path() / out, kSmallDiskBytes);
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Why();
        }
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (HasOlderOutput(i)) {
                Write(out + "/" + m_names[i], kOlderOnDisk);
            }
        }

        const TFaultyBatch batch = Run(decrypt ? TBatchDirection::Decrypt : TBatchDirection::Encrypt,
                                       Settings(fast, false, jobs), Rows(folder), out);

        EXPECT_EQ(batch.Outcome, TBatchOutcome::Completed);
        ASSERT_EQ(batch.Rows.size(), m_names.size());
        const TFileContents written = Contents(out);
        std::set<std::string> expectedNames;
        std::int64_t done = 0;
        std::int64_t failed = 0;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            const TRowResult& row = batch.Rows[i];
            SCOPED_TRACE(m_names[i]);
            const auto output = written.find(m_names[i]);
            if (row.StatusText == doneStatus) {
                ++done;
                expectedNames.insert(m_names[i]);
                EXPECT_EQ(row.Error, "");
                EXPECT_EQ(row.Output, Real(out) + "/" + m_names[i]);
                ASSERT_NE(output, written.end());
                EXPECT_TRUE((decrypt ? output->second : Opened(row.Output, fast)) == m_plain[i]);
                continue;
            }
            ++failed;
            EXPECT_EQ(row.StatusText, failedStatus);
            EXPECT_THAT(row.Error, HasSubstr(diskFull));
            EXPECT_EQ(row.Output, "");
            EXPECT_THAT(batch.Log, HasSubstr(row.Source));
            if (HasOlderOutput(i)) {
                expectedNames.insert(m_names[i]);
                ASSERT_NE(output, written.end());
                EXPECT_EQ(output->second, kOlderOnDisk);
            }
        }
        std::set<std::string> writtenNames;
        for (const auto& [name, bytes] : written) {
            writtenNames.insert(name);
        }
        EXPECT_EQ(writtenNames, expectedNames);
        EXPECT_EQ(batch.Stat, (TFileStat{0, done, failed}));
        // Else the disk never filled, or nothing fitted: the batch showed nothing.
        EXPECT_GT(done, 0);
        EXPECT_GT(failed, 0);
        EXPECT_EQ(Facts(folder), sourceFacts);
    }
}

TEST_F(FullDisk, EncryptWhole) {
    Fill(false, false);
}

TEST_F(FullDisk, EncryptFast) {
    Fill(false, true);
}

TEST_F(FullDisk, DecryptWhole) {
    Fill(true, false);
}

TEST_F(FullDisk, DecryptFast) {
    Fill(true, true);
}

}  // namespace
}  // namespace larkvault::test
