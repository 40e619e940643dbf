// A disk that fills during a batch, rows run one after another and beside each
// other: every row is complete (and decrypts back) or failed with the disk-full
// reason, nothing partial or temporary is left, an older output survives the row
// that failed to replace it, and the counts add up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/data_module.h"
#include "core_fault_fixture.h"
#include "fault_sweep.h"
#include "full_disk_batch.h"

namespace larkvault::test {
namespace {

// Each case of kFullDiskCases picks the direction and the method, and SetUp writes the plain files
// that every case starts from.
class FullDisk : public TFaultFixture, public ::testing::WithParamInterface<TFullDiskCase> {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kFullDiskFileSizes.size(); ++i) {
            m_names.push_back(FullDiskFileName(i));
            // Seeding with the index makes each file's bytes differ from the others' yet repeat
            // from run to run.
            m_plain[m_names.back()] = RandomBytes(kFullDiskFileSizes[i], static_cast<unsigned>(i));
            Write("plain/" + m_names.back(), m_plain[m_names.back()]);
        }
    }

    std::vector<TFileRow> Rows(const std::string& folder) const {
        std::vector<TFileRow> rows;
        for (const std::string& name : m_names) {
            // Each row names its source through Real, so the path matches the system's spelling of
            // the folder. The second field is left empty.
            rows.push_back({Real(folder) + "/" + name, {}});
        }
        return rows;
    }

    // What an encrypted output holds, decrypted by hand.
    std::string Opened(const std::string& file, bool fast) const {
        // Every call decrypts into the same file "back", so it holds only the last output opened.
        // Its bytes are read before the next call overwrites them.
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

    std::vector<std::string> m_names;
    std::map<std::string, std::string> m_plain;
};

TEST_P(FullDisk, RowsCompleteOrFailWhole) {
    const TFullDiskCase& c = GetParam();
    std::string folder = "plain";
    // Decryption first needs sealed sources, made with one job on an unlimited disk. The ASSERT
    // ends the test if any row failed there.
    if (c.Decrypt) {
        const TFaultyBatch sealed =
            Run(TBatchDirection::Encrypt, Settings(c.Fast, false, 1), Rows("plain"), "sealed");
        ASSERT_EQ(sealed.Stat.Done, static_cast<std::int64_t>(m_names.size())) << sealed.Log;
        folder = "sealed";
    }
    // Taken once before the loop, these bytes and modification times show that every run only read
    // its sources.
    const TFileContents sourceFacts = Facts(folder);

    for (const int jobs : kFullDiskJobs) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const std::string out = "out-" + std::to_string(jobs);
        // Each job count gets its own small disk at its output folder. GTEST_SKIP leaves the whole
        // test when no disk can be mounted.
        const TSmallDisk disk(m_folder.Path() / out, kSmallDiskBytes);
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.Why();
        }
        // The older outputs are written after mounting, so they land on the small disk and take
        // room from it.
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (HasOlderOutput(i)) {
                Write(out + "/" + m_names[i], kOlderOnDisk);
            }
        }

        const TFaultyBatch batch = Run(c.Decrypt ? TBatchDirection::Decrypt : TBatchDirection::Encrypt,
                                       Settings(c.Fast, false, jobs), Rows(folder), out);

        // A full disk fails rows, not the batch, so the outcome stays Completed.
        EXPECT_EQ(batch.Outcome, TBatchOutcome::Completed);
        TFullDiskRun run{{}, Contents(out), batch.Log};
        for (const TRowResult& row : batch.Rows) {
            run.Rows.push_back({row.Source, row.StatusText, row.Error, row.Output});
        }
        const TFullDiskCounts counts = CheckFullDiskRun(
            c, run, Real(out), m_plain, [&](const std::string& file) { return Opened(file, c.Fast); });
        // No row is ignored, and the batch's done and failed totals must equal what the checker
        // counted row by row.
        EXPECT_EQ(batch.Stat, (TFileStat{0, counts.Done, counts.Failed}));
        EXPECT_EQ(Facts(folder), sourceFacts);
    }
}

// FullDiskCaseName names each instance after its case, as in
// Batches/FullDisk.RowsCompleteOrFailWhole/EncryptFast.
INSTANTIATE_TEST_SUITE_P(Batches, FullDisk, ::testing::ValuesIn(kFullDiskCases), FullDiskCaseName);

}  // namespace
}  // namespace larkvault::test
