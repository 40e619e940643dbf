// larkvault-cli with --jobs 2 and 4 under a failing device: every row is complete
// or failed with the device's reason, nothing partial is left, the counts add up,
// and the results are those of --jobs 1, as the fault strikes the same files
// whatever the timing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "cli_fault_fixture.h"
#include "parallel_faults.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using larkvault::test::kBadFileBytes;
using larkvault::test::kFaultTree;
using larkvault::test::kParallelFaults;
using larkvault::test::ParallelFaultError;
using larkvault::test::TIoFault;
using larkvault::test::TParallelFault;
using ::testing::HasSubstr;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class CliParallelFault : public CliFaultTest {
protected:
    void SetUp() override {
        CliFaultTest::SetUp();
        for (std::size_t i = 0; i < kFaultTree.size(); ++i) {
            WriteFile("plain/" + kFaultTree[i].Name,
                      larkvault::test::RandomBytes(kFaultTree[i].Size, static_cast<unsigned>(100 + i)));
        }
    }

    // Every scenario of the table in that direction.
    void RunAll(bool decrypt) {
        for (const TParallelFault& scenario : kParallelFaults) {
            if (scenario.Decrypt == decrypt) {
                SCOPED_TRACE(scenario.Name);
                RunBesideEachOther(scenario);
                for (const std::string folder : {"out-1", "out-2", "out-4"}) {
                    fs::remove_all(Path(folder));
                }
            }
        }
    }

    void RunBesideEachOther(const TParallelFault& scenario);
};

void CliParallelFault::RunBesideEachOther(const TParallelFault& scenario) {
    // Zero padding adds no random byte: equal runs give equal files.
    const auto options = [&](const std::string& jobs, const std::string& out, const std::string& folder) {
        return std::vector<std::string>{"-r",        scenario.TypeList ? "Text only" : "Everything",
                                        "--method",  scenario.Fast ? "fast" : "whole",
                                        "--padding", "zero",
                                        "--jobs",    jobs,
                                        "-o",        Path(out),
                                        Path(folder)};
    };
    // Scenarios that differ only in the fault share their sealed sources and the
    // outputs of a run that nothing fails.
    const std::string method = scenario.Fast ? "fast" : "whole";
    std::string folder = "plain";
    if (scenario.Decrypt) {
        folder = "sealed-" + method;
        if (!Exists(folder)) {
            const ProcessResult sealed = Cli(RunArguments(false, options("1", folder, "plain")));
            ASSERT_EQ(sealed.status, 0) << sealed.err;
        }
    }
    const std::string referenceFolder =
        "reference-" + folder + "-" + method + (scenario.TypeList ? "-type-list" : "");
    if (!Exists(referenceFolder)) {
        const ProcessResult whole =
            Cli(RunArguments(scenario.Decrypt, options("1", referenceFolder, folder)));
        ASSERT_EQ(whole.status, 0) << whole.err;
    }
    const FileContents reference = Contents(referenceFolder);
    const FileContents sourceFacts = Facts(folder);
    const std::string reason = std::strerror(ParallelFaultError(scenario));

    std::string firstPrinted;
    FileContents firstFiles;
    for (const std::string jobs : {"1", "2", "4"}) {
        SCOPED_TRACE("--jobs " + jobs);
        const std::string out = "out-" + jobs;
        fs::create_directories(Path(out + "/bad"));
        const TIoFault fault{FilesBelow((scenario.OnWrite ? out : folder) + "/bad"),
                             scenario.OnWrite,
                             kBadFileBytes,
                             ParallelFaultError(scenario),
                             false,
                             false};
        const std::size_t logBefore = Logs().size();

        const ProcessResult result =
            FaultyCli(RunArguments(scenario.Decrypt, options(jobs, out, folder)), fault);

        EXPECT_EQ(result.status, 1) << result.err;
        const std::string log = LogSince(logBefore);
        const FileContents written = Contents(out);
        const std::vector<JsonObject> objects = JsonLines(result.out);
        ASSERT_FALSE(objects.empty()) << result.err;
        // A type list stops at the failed encryption, its last row: no counts follow.
        const bool stopped = objects.back().count("source") != 0;
        // What the run printed, whichever output folder it wrote to.
        const std::string printed = Replaced(result.out, Path(out), "OUT");
        std::set<std::string> outputs;
        std::int64_t failed = 0;
        std::int64_t rows = 0;
        for (const JsonObject& line : objects) {
            if (line.count("source") == 0) {
                continue;  // the counts
            }
            ++rows;
            SCOPED_TRACE(Text(line, "source"));
            if (Text(line, "error").empty()) {
                const std::string name = fs::relative(Text(line, "output"), Path(out)).string();
                outputs.insert(name);
                ASSERT_EQ(written.count(name), 1u);
                EXPECT_TRUE(written.at(name) == reference.at(name)) << "the output is not complete";
                continue;
            }
            ++failed;
            EXPECT_THAT(Text(line, "error"), HasSubstr(reason));
            EXPECT_EQ(Text(line, "output"), "");
            // The error that stopped the run is logged as it was raised, naming the
            // file it failed on; the others with the row's source.
            const bool stoppedHere = stopped && &line == &objects.back();
            EXPECT_THAT(log, HasSubstr(stoppedHere ? Text(line, "error") : Text(line, "source")));
        }
        std::set<std::string> writtenNames;
        for (const auto& [name, bytes] : written) {
            writtenNames.insert(name);
        }
        EXPECT_EQ(writtenNames, outputs) << "files left that no row reported";
        const JsonObject& counts = objects.back();
        if (!stopped) {
            const std::string done = scenario.Decrypt ? "decrypted" : "encrypted";
            const std::string notDone = scenario.Decrypt ? "undecrypted" : "unencrypted";
            EXPECT_EQ(rows, static_cast<std::int64_t>(kFaultTree.size()));
            EXPECT_EQ(Number(counts, "ignored") + Number(counts, done) + Number(counts, notDone), rows);
            EXPECT_EQ(Number(counts, notDone), failed);
        } else {
            EXPECT_THAT(result.err, HasSubstr(reason));
        }
        EXPECT_GT(failed, 0);
        EXPECT_LT(failed, rows);
        EXPECT_EQ(Facts(folder), sourceFacts);
        if (jobs == "1") {
            firstPrinted = printed;
            firstFiles = written;
        } else {
            EXPECT_EQ(printed, firstPrinted);
            EXPECT_TRUE(written == firstFiles);
        }
    }
}

TEST_F(CliParallelFault, EncryptRunsGiveTheResultsOfOneFileAfterAnother) {
    RunAll(false);
}

TEST_F(CliParallelFault, DecryptRunsGiveTheResultsOfOneFileAfterAnother) {
    RunAll(true);
}

}  // namespace
}  // namespace larkvault::test
