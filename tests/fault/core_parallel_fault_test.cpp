// Rows run beside each other (two and four at once) under a failing device: every
// row is complete or failed with the device's reason, nothing partial is left, the
// counts add up, and the results are those of one row after another, as the fault
// strikes the same files whatever the timing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "core_fault_fixture.h"
#include "parallel_faults.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A row as the front end sees it, with the output folder's path taken out.
std::string RowText(const TRowResult& row, const std::string& out) {
    return Replaced(std::to_string(row.Index) + "|" + row.Source + "|" + row.Output + "|" + row.StatusText +
                        "|" + row.Error,
                    out, "OUT");
}

class ParallelFault : public TFaultFixture {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kFaultTree.size(); ++i) {
            Write("plain/" + kFaultTree[i].Name,
                  RandomBytes(kFaultTree[i].Size, static_cast<unsigned>(100 + i)));
        }
    }

    std::vector<TFileRow> Rows(const std::string& folder) const {
        std::vector<TFileRow> rows;
        for (const TTreeFile& file : kFaultTree) {
            rows.push_back({Real(folder) + "/" + file.Name, Real(folder)});
        }
        return rows;
    }

    void RunBesideEachOther(const TParallelFault& scenario);
};

void ParallelFault::RunBesideEachOther(const TParallelFault& scenario) {
    const auto settings = [&](int jobs) {
        // Zero padding adds no random byte: equal runs give equal files.
        return Settings(scenario.Fast, scenario.TypeList, jobs, TPaddingMode::ZeroPadding);
    };
    // Scenarios that differ only in the fault share their sealed sources and the
    // outputs of a run that nothing fails.
    const std::string method = scenario.Fast ? "fast" : "whole";
    std::string folder = "plain";
    if (scenario.Decrypt) {
        folder = "sealed-" + method;
        if (!fs::exists(m_folder.Path() / folder)) {
            const TFaultyBatch sealed = Run(TBatchDirection::Encrypt, settings(1), Rows("plain"), folder);
            ASSERT_EQ(sealed.Stat.Done, static_cast<std::int64_t>(kFaultTree.size())) << sealed.Log;
        }
    }
    const TBatchDirection direction = scenario.Decrypt ? TBatchDirection::Decrypt : TBatchDirection::Encrypt;
    const std::string referenceFolder =
        "reference-" + folder + "-" + method + (scenario.TypeList ? "-type-list" : "");
    if (!fs::exists(m_folder.Path() / referenceFolder)) {
        const TFaultyBatch whole = Run(direction, settings(1), Rows(folder), referenceFolder);
        ASSERT_EQ(whole.Error, "");
    }
    const TFileContents reference = Contents(referenceFolder);
    const TFileContents sourceFacts = Facts(folder);
    const std::string reason = std::strerror(ParallelFaultError(scenario));

    std::vector<std::string> firstRows;
    TFileContents firstFiles;
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const std::string out = "out-" + std::to_string(jobs);
        const TIoFault fault{FilesBelow((scenario.OnWrite ? out : folder) + "/bad"),
                             scenario.OnWrite,
                             kBadFileBytes,
                             ParallelFaultError(scenario),
                             false,
                             false};
        fs::create_directories(m_folder.Path() / out / "bad");

        const TFaultyBatch batch = Run(direction, settings(jobs), Rows(folder), out, fault);

        const TFileContents written = Contents(out);
        std::set<std::string> outputs;
        std::vector<std::string> rows;
        std::int64_t failed = 0;
        for (const TRowResult& row : batch.Rows) {
            SCOPED_TRACE(row.Source);
            rows.push_back(RowText(row, Real(out)));
            if (row.Error.empty()) {
                ASSERT_FALSE(row.Output.empty());
                const std::string name = fs::relative(row.Output, Real(out)).string();
                outputs.insert(name);
                ASSERT_EQ(written.count(name), 1u);
                EXPECT_TRUE(written.at(name) == reference.at(name)) << "the output is not complete";
                continue;
            }
            ++failed;
            EXPECT_THAT(row.Error, HasSubstr(reason));
            EXPECT_EQ(row.Output, "");
            // The error that stops a type list goes to the caller, which logs it.
            if (batch.Error.empty() || &row != &batch.Rows.back()) {
                EXPECT_THAT(batch.Log, HasSubstr(row.Source));
            }
        }
        std::set<std::string> writtenNames;
        for (const auto& [name, bytes] : written) {
            writtenNames.insert(name);
        }
        EXPECT_EQ(writtenNames, outputs) << "files left that no row reported";
        if (batch.Error.empty()) {
            EXPECT_EQ(batch.Rows.size(), kFaultTree.size());
            EXPECT_EQ(batch.Stat.Ignored + batch.Stat.Done + batch.Stat.NotDone,
                      static_cast<std::int64_t>(kFaultTree.size()));
            EXPECT_EQ(batch.Stat.NotDone, failed);
        } else {
            // A type list stops at the failed encryption, reported as the last row.
            EXPECT_THAT(batch.Error, HasSubstr(reason));
            ASSERT_FALSE(batch.Rows.empty());
            EXPECT_EQ(batch.Rows.back().Error, batch.Error);
        }
        EXPECT_GT(failed, 0);
        EXPECT_LT(failed, static_cast<std::int64_t>(batch.Rows.size()));
        EXPECT_EQ(Facts(folder), sourceFacts);
        if (jobs == 1) {
            firstRows = rows;
            firstFiles = written;
        } else {
            EXPECT_EQ(rows, firstRows);
            EXPECT_TRUE(written == firstFiles);
        }
    }
}

TEST_F(ParallelFault, EveryFaultGivesTheResultsOfOneRowAfterAnother) {
    for (const TParallelFault& scenario : kParallelFaults) {
        SCOPED_TRACE(scenario.Name);
        RunBesideEachOther(scenario);
        for (const std::string out : {"out-1", "out-2", "out-4"}) {
            fs::remove_all(m_folder.Path() / out);
        }
    }
}

}  // namespace
}  // namespace larkvault::test
