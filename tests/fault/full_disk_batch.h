#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "small_disk.h"

namespace larkvault::test {

// The disk a full-disk batch writes to, and its files: about twice what fits, large
// ones among small ones, so that the disk fills part way through and the small
// files after it may still fit where failed outputs were taken away.
inline constexpr std::uint64_t kSmallDiskBytes = std::uint64_t{4} << 20;
inline const std::vector<std::uint64_t> kFullDiskFileSizes{
    300000,  40000, 700000, 5000,   (1 << 20) + 3, 100,    200000,  16, 900000, 33,     450000, 70000,
    1200000, 17,    64000,  600000, 9000,          250000, 1500000, 48, 120000, 800000, 3000,   350000};

// The file of kFullDiskFileSizes[index].
inline std::string FullDiskFileName(std::size_t index) {
    return "f" + std::to_string(index) + ".txt";
}

// Which files find an older output of their name on the disk, which must survive
// when theirs fails.
inline bool HasOlderOutput(std::size_t index) {
    return index % 5 == 2;
}
inline const std::string kOlderOnDisk = "an older output";

// The rows run one after another and beside each other.
inline const std::vector<int> kFullDiskJobs{1, 2, 4};

// The table both programs meet a full disk with: each direction, each method.
struct TFullDiskCase {
    const char* Name;
    bool Decrypt;
    bool Fast;
};
inline const TFullDiskCase kFullDiskCases[] = {
    {"EncryptWhole", false, false},
    {"EncryptFast", false, true},
    {"DecryptWhole", true, false},
    {"DecryptFast", true, true},
};
inline std::string FullDiskCaseName(const ::testing::TestParamInfo<TFullDiskCase>& info) {
    return info.param.Name;
}

// One row of a full-disk batch as the program reported it.
struct TFullDiskRow {
    std::string Source;
    std::string Status;
    std::string Error;
    std::string Output;
};

// What a full-disk batch left: its rows in the batch's order, the output folder's
// files by name, and the log it wrote.
struct TFullDiskRun {
    std::vector<TFullDiskRow> Rows;
    std::map<std::string, std::string> Written;
    std::string Log;
};

struct TFullDiskCounts {
    std::int64_t Done = 0;
    std::int64_t Failed = 0;
};

// The one checker of a full-disk batch: every row is complete (its output, in
// outputFolder, holds the plain text back) or failed with the disk-full reason and
// named in the log, nothing partial or temporary is left, an older output survives
// the row that failed to replace it, and the disk both took and refused something.
// opened gives an encrypted output's plain text. The counts found, for the caller's
// totals.
inline TFullDiskCounts CheckFullDiskRun(const TFullDiskCase& c, const TFullDiskRun& run,
                                        const std::string& outputFolder,
                                        const std::map<std::string, std::string>& plainByName,
                                        const std::function<std::string(const std::string&)>& opened) {
    const std::string doneStatus = c.Decrypt ? "Decrypted" : "Encrypted";
    const std::string failedStatus = c.Decrypt ? "Undecrypt" : "Unencrypt";
    const std::string diskFull = std::strerror(ENOSPC);
    TFullDiskCounts counts;
    EXPECT_EQ(run.Rows.size(), plainByName.size());
    std::set<std::string> expectedNames;
    for (const TFullDiskRow& row : run.Rows) {
        const std::string name = row.Source.substr(row.Source.rfind('/') + 1);
        SCOPED_TRACE(name);
        const auto plain = plainByName.find(name);
        if (plain == plainByName.end()) {
            ADD_FAILURE() << "a row of no source file: " << row.Source;
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(std::stoul(name.substr(1)));
        const auto output = run.Written.find(name);
        if (row.Status == doneStatus) {
            ++counts.Done;
            expectedNames.insert(name);
            EXPECT_EQ(row.Error, "");
            EXPECT_EQ(row.Output, outputFolder + "/" + name);
            if (output == run.Written.end()) {
                ADD_FAILURE() << "a done row's output is missing";
                continue;
            }
            EXPECT_TRUE((c.Decrypt ? output->second : opened(row.Output)) == plain->second);
            continue;
        }
        ++counts.Failed;
        EXPECT_EQ(row.Status, failedStatus);
        EXPECT_THAT(row.Error, ::testing::HasSubstr(diskFull));
        EXPECT_EQ(row.Output, "");
        EXPECT_THAT(run.Log, ::testing::HasSubstr(row.Source));
        if (HasOlderOutput(index)) {
            expectedNames.insert(name);
            if (output == run.Written.end()) {
                ADD_FAILURE() << "the older output is gone";
                continue;
            }
            EXPECT_EQ(output->second, kOlderOnDisk);
        }
    }
    std::set<std::string> writtenNames;
    for (const auto& [name, bytes] : run.Written) {
        writtenNames.insert(name);
    }
    EXPECT_EQ(writtenNames, expectedNames);
    // Else the disk never filled, or nothing fitted: the batch showed nothing.
    EXPECT_GT(counts.Done, 0);
    EXPECT_GT(counts.Failed, 0);
    return counts;
}

}  // namespace larkvault::test
