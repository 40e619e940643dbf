// Rows run beside each other give what one row after another gives: the same
// statuses, counts, reports, log lines, output names and contents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch_test_support.h"
#include "core/batch/run_batch.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::TRecordingObserver;

const std::string kZipHead = std::string("PK\x03\x04", 4);
constexpr std::int64_t kChunk = std::int64_t{1} << 20;
constexpr std::int64_t kProgressStep = 256 * 1024;

// Sizes around the cipher's block, the progress step and the stream's chunk; a file of a
// chunk or more also lets the rows after it run on another thread.
const std::vector<std::int64_t> kSmallSizes{0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 4095, 4096, 4097};
const std::vector<std::int64_t> kLargeSizes{kProgressStep - 1, kProgressStep, kProgressStep + 17,
                                            kChunk - 16,       kChunk - 1,    kChunk,
                                            kChunk + 1,        kChunk + 16,   2 * kChunk + 5};

struct TRun {
    std::string Error;
    TBatchOutcome Outcome = TBatchOutcome::Completed;
    TFileStat Stat;
    std::vector<std::string> Rows;
    std::vector<std::string> TaskMsgs;
    std::vector<std::string> Log;
    std::map<std::string, std::string> Files;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Two outputs of one source under PKCS7Padding differ at most in one block: the
// padding holds a random byte.
bool DifferInOneBlockAtMost(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t first = a.size(), last = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            first = std::min(first, i);
            last = i;
        }
    }
    return first == a.size() || first / 16 == last / 16;
}

class BatchParallel : public test::TBatchFixture {
protected:
    // One random batch: its settings, rows and sources.
    struct TCase {
        TBatchDirection Direction = TBatchDirection::Encrypt;
        TBatchSettings Settings;
        std::vector<TFileRow> Rows;
    };

    std::int64_t PickSize(std::mt19937& random) {
        if (std::uniform_int_distribution(0, 4)(random) == 0) {
            return kLargeSizes[std::uniform_int_distribution<std::size_t>(0, kLargeSizes.size() - 1)(random)];
        }
        return kSmallSizes[std::uniform_int_distribution<std::size_t>(0, kSmallSizes.size() - 1)(random)];
    }

    static std::string Bytes(std::mt19937& random, std::int64_t size, const std::string& head) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random() & 0xFF);
        }
        if (bytes.size() >= head.size() && (random() & 1) != 0) {
            bytes.replace(0, head.size(), head);
        }
        return bytes;
    }

    TBatchSettings RandomSettings(std::mt19937& random) {
        TBatchSettings settings;
        settings.Mode = (random() & 1) != 0 ? TChainingMode::CBC : TChainingMode::ECB;
        settings.Padding = (random() & 1) != 0 ? TPaddingMode::PKCS7Padding : TPaddingMode::ZeroPadding;
        settings.EncSuffix = "_encpt";
        settings.DecSuffix = "_decpt";
        settings.KeepExistingOnRestore = (random() & 1) != 0;
        settings.Rule.EncryptMethod = (random() & 1) != 0 ? kEncryptMethodFast : kEncryptMethodWhole;
        switch (random() % 3) {
            case 0:
                settings.RuleSection = "Docs";
                settings.Rule.EncryptFileSW = true;
                settings.Rule.EncryptFileType = ".zip>.dat|.txt|.bin";
                break;
            case 1:
                settings.RuleSection = "Media";
                settings.Rule.IgnoreFileSW = true;
                settings.Rule.IgnoreFileType = ".png|.bin";
                break;
            default:
                break;
        }
        return settings;
    }

    // Plain sources with names that meet in the output folder (one name in two
    // folders, rows added alone or under their folder).
    std::vector<TFileRow> RandomSources(std::mt19937& random, const std::string& folder) {
        static const std::vector<std::string> kFolders{"", "a/", "b/", "a/c/"};
        static const std::vector<std::string> kNames{"x.txt", "y.bin", "z.zip",      "w.png",
                                                     "v",     "z.dat", "x_encpt.txt"};
        std::vector<TFileRow> rows;
        std::set<std::string> made;
        const int count = std::uniform_int_distribution(1, 9)(random);
        for (int i = 0; i < count; ++i) {
            const std::string name = kFolders[random() % kFolders.size()] + kNames[random() % kNames.size()];
            const std::string content = Bytes(random, PickSize(random), kZipHead);
            if (!made.insert(name).second) {
                continue;
            }
            const std::string file = Source(folder + "/" + name, content);
            rows.push_back({file, (random() & 1) != 0 ? Src(folder) : std::string()});
        }
        return rows;
    }

    // Many small sources of the kinds above in a few folders, and one large among
    // them: more rows than a thread is woken for at once.
    std::vector<TFileRow> ManySmallSources(std::mt19937& random, const std::string& folder, int count) {
        static const std::vector<std::string> kExts{".txt", ".bin", ".zip", ".png", "", ".dat"};
        std::vector<TFileRow> rows;
        const int large = std::uniform_int_distribution(0, count - 1)(random);
        for (int i = 0; i < count; ++i) {
            const std::string name = "s" + std::to_string(random() % 3) + "/f" + std::to_string(i) +
                                     kExts[random() % kExts.size()];
            const std::int64_t size = i == large ? kChunk + 16
                                                 : kSmallSizes[std::uniform_int_distribution<std::size_t>(
                                                       0, kSmallSizes.size() - 1)(random)];
            const std::string file = Source(folder + "/" + name, Bytes(random, size, kZipHead));
            rows.push_back({file, (random() & 1) != 0 ? Src(folder) : std::string()});
        }
        return rows;
    }

    TRun Run(const TCase& batch, int jobs, const std::string& outName) {
        TBatchSettings settings = batch.Settings;
        settings.Jobs = jobs;
        const std::string out = At(outName);
        TRun run;
        TRecordingObserver observer;
        {
            test::TLogCapture log(TLogLevel::llDebug);
            try {
                run.Outcome = RunBatch(batch.Direction, settings, batch.Rows, out + "/", test::kBatchPassword,
                                       run.Stat, observer);
            } catch (const std::exception& error) {
                run.Error = Replaced(error.what(), out, "OUT");
            }
            for (const std::string& line : log.Messages()) {
                run.Log.push_back(Replaced(line, out, "OUT"));
            }
        }
        for (const TRowResult& row : observer.Rows) {
            run.Rows.push_back(Replaced(std::to_string(row.Index) + "|" + row.Source + "|" + row.Output +
                                            "|" + row.StatusText + "|" + row.Error + "|" + row.Note,
                                        out, "OUT"));
        }
        run.TaskMsgs = observer.TaskMsgs;
        if (fs::exists(out)) {
            for (const auto& entry : fs::recursive_directory_iterator(out)) {
                if (entry.is_regular_file()) {
                    run.Files[fs::relative(entry.path(), out).string()] = test::ReadFileBytes(entry.path());
                }
            }
        }
        return run;
    }

    // Decryption works on what a batch encrypted (once with another password, so
    // that some rows fail), plus files that were never encrypted.
    std::vector<TFileRow> SealedRows(std::mt19937& random, const TCase& batch,
                                     const std::vector<TFileRow>& plain, const std::string& folder) {
        TBatchSettings settings = batch.Settings;
        settings.Jobs = 1;
        std::vector<TFileRow> rows;
        const std::string sealed = At(folder + "-sealed");
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (random() % 5 == 0) {
                rows.push_back(plain[i]);
                continue;
            }
            const bool wrongPassword = random() % 6 == 0;
            const std::string out = sealed + "/" + std::to_string(i) + "/";
            TFileStat stat;
            TRecordingObserver observer;
            try {
                RunBatch(TBatchDirection::Encrypt, settings, {plain[i]}, out,
                         wrongPassword ? "other" : test::kBatchPassword, stat, observer);
            } catch (const std::exception&) {
            }
            if (!observer.Rows.empty() && !observer.Rows[0].Output.empty()) {
                rows.push_back({observer.Rows[0].Output, {}});
            } else {
                rows.push_back(plain[i]);
            }
        }
        return rows;
    }

    void ExpectSameAsInOrder(const TCase& batch, int jobs, const std::string& name) {
        const TRun inOrder = Run(batch, 1, name + ".inorder");
        const TRun beside = Run(batch, jobs, name + ".beside");
        EXPECT_EQ(beside.Error, inOrder.Error);
        EXPECT_EQ(beside.Outcome, inOrder.Outcome);
        EXPECT_EQ(beside.Stat, inOrder.Stat);
        EXPECT_EQ(beside.Rows, inOrder.Rows);
        EXPECT_EQ(beside.TaskMsgs, inOrder.TaskMsgs);
        EXPECT_EQ(beside.Log, inOrder.Log);
        std::vector<std::string> names, expectedNames;
        for (const auto& [file, content] : beside.Files) {
            names.push_back(file);
        }
        for (const auto& [file, content] : inOrder.Files) {
            expectedNames.push_back(file);
        }
        ASSERT_EQ(names, expectedNames);
        const bool randomPadding = batch.Direction == TBatchDirection::Encrypt &&
                                   batch.Settings.Padding == TPaddingMode::PKCS7Padding;
        for (const auto& [file, content] : inOrder.Files) {
            SCOPED_TRACE(file);
            if (randomPadding) {
                EXPECT_TRUE(DifferInOneBlockAtMost(beside.Files.at(file), content));
            } else {
                EXPECT_TRUE(beside.Files.at(file) == content);
            }
        }
    }

    TCase RandomCase(unsigned seed) {
        std::mt19937 random(seed);
        TCase batch;
        batch.Settings = RandomSettings(random);
        batch.Direction = (random() & 1) != 0 ? TBatchDirection::Decrypt : TBatchDirection::Encrypt;
        const std::string folder = "case" + std::to_string(seed);
        std::vector<TFileRow> plain = RandomSources(random, folder);
        batch.Rows =
            batch.Direction == TBatchDirection::Decrypt ? SealedRows(random, batch, plain, folder) : plain;
        // A source that is gone by the time the batch reaches it: an unreadable row.
        if (random() % 4 == 0) {
            const auto at = static_cast<std::ptrdiff_t>(random() % (batch.Rows.size() + 1));
            batch.Rows.insert(batch.Rows.begin() + at, {Src(folder + "/gone.txt"), {}});
        }
        return batch;
    }
};

// How many random batches to compare: LARKVAULT_RANDOM_BATCHES, else 240. The
// ThreadSanitizer run, some thirty times slower, takes fewer: each batch already
// puts every row kind through the pool's threads, which is what it watches.
unsigned RandomBatchCount() {
    const char* const text = std::getenv("LARKVAULT_RANDOM_BATCHES");
    return text != nullptr && std::atoi(text) > 0 ? static_cast<unsigned>(std::atoi(text)) : 240;
}

TEST_F(BatchParallel, RandomBatchesGiveWhatOneRowAfterAnotherGives) {
    const unsigned kCases = RandomBatchCount();
    const int kJobs[] = {2, 3, 8};
    for (unsigned seed = 1; seed <= kCases && !HasFailure(); ++seed) {
        const int jobs = kJobs[seed % 3];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", jobs " + std::to_string(jobs));
        ExpectSameAsInOrder(RandomCase(seed), jobs, "case" + std::to_string(seed));
    }
}

// Small rows reach a woken thread many at a time, beside the batch's thread; a
// large row among them keeps one thread while the other goes on.
TEST_F(BatchParallel, RunsOfSmallRowsGiveWhatOneRowAfterAnotherGives) {
    const int kJobs[] = {2, 3};
    for (unsigned seed = 1; seed <= 6 && !HasFailure(); ++seed) {
        const int jobs = kJobs[seed % 2];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", jobs " + std::to_string(jobs));
        std::mt19937 random(seed);
        TCase batch;
        batch.Settings = RandomSettings(random);
        batch.Direction = (random() & 1) != 0 ? TBatchDirection::Decrypt : TBatchDirection::Encrypt;
        const std::string folder = "many" + std::to_string(seed);
        const std::vector<TFileRow> plain = ManySmallSources(random, folder, 120);
        batch.Rows =
            batch.Direction == TBatchDirection::Decrypt ? SealedRows(random, batch, plain, folder) : plain;
        ExpectSameAsInOrder(batch, jobs, folder);
    }
}

// A restored output is named when it is committed: a later row that would take
// the same name must still come second, as it does one row after another.
TEST_F(BatchParallel, ARestoredNameIsTakenBeforeTheRowsAfterIt) {
    TCase batch;
    batch.Direction = TBatchDirection::Decrypt;
    batch.Settings.Mode = TChainingMode::CBC;
    batch.Settings.Padding = TPaddingMode::PKCS7Padding;
    batch.Settings.KeyEncoding = TKeyEncoding::UTF8;
    batch.Settings.DecSuffix = "_decpt";
    batch.Settings.RuleSection = "Docs";
    batch.Settings.Rule.EncryptFileSW = true;
    batch.Settings.Rule.EncryptFileType = ".zip>.dat|.txt";
    batch.Rows = SingleRows({Source("a.dat", Sealed(kZipHead + std::string(4 * kChunk, 'z'))),
                             Source("c/a.zip", Sealed(kZipHead + "small")), Source("b.txt", Sealed("text"))});
    ExpectSameAsInOrder(batch, 3, "restore");
}

// A cancel while rows run beside each other keeps the rows reported and nothing
// else: no output of a row that was not committed is left.
TEST_F(BatchParallel, ACancelLeavesOnlyTheOutputsOfReportedRows) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(Source("f" + std::to_string(i) + ".bin", std::string(3 * kChunk + 7 * i, 'x')));
    }
    for (const std::size_t stopAfter : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE("stop after " + std::to_string(stopAfter));
        const std::string out = At("cancel" + std::to_string(stopAfter));
        TBatchSettings settings;
        settings.Jobs = 3;
        TRecordingObserver observer;
        observer.StopAfterRows = stopAfter;
        TFileStat stat;
        EXPECT_EQ(RunBatch(TBatchDirection::Encrypt, settings, SingleRows(files), out + "/",
                           test::kBatchPassword, stat, observer),
                  TBatchOutcome::Cancelled);
        EXPECT_EQ(observer.Rows.size(), stopAfter);
        EXPECT_EQ(stat.Done, static_cast<std::int64_t>(stopAfter));
        std::set<std::string> reported, left;
        for (const TRowResult& row : observer.Rows) {
            reported.insert(row.Output);
        }
        if (fs::exists(out)) {
            for (const auto& entry : fs::recursive_directory_iterator(out)) {
                left.insert(entry.path().string());
            }
        }
        EXPECT_EQ(left, reported);
    }
}

// While rows run beside each other, the file line names the first unfinished row
// and how many more run.
TEST_F(BatchParallel, TheFileLineNamesTheFirstUnfinishedRowAndHowManyMoreRun) {
    const std::vector<TFileRow> rows = SingleRows({Source("first.bin", std::string(32 * kChunk, 'a')),
                                                   Source("second.bin", std::string(32 * kChunk, 'b'))});
    TBatchSettings settings;
    settings.Jobs = 2;
    // CBC runs one block after another: each file takes long enough for the other to start.
    settings.Mode = TChainingMode::CBC;
    TRecordingObserver observer;
    TFileStat stat;
    ASSERT_EQ(RunBatch(TBatchDirection::Encrypt, settings, rows, Out(), test::kBatchPassword, stat, observer),
              TBatchOutcome::Completed);
    EXPECT_THAT(observer.FileMsgs, ::testing::Contains("Current File: first.bin (+1 more)"));
    EXPECT_EQ(observer.FileMsgs.back(), "Current File: second.bin");
}

// The settings' Jobs and --jobs: 0 is one per core, a value past either end is
// taken as that end, and the command line's value wins over the settings'.
TEST_F(BatchParallel, JobsAreResolvedFromTheSettingsAndTheOptions) {
    const int cores = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxJobs);
    const struct {
        int Setting;
        std::optional<int> Option;
        int Resolved;
    } cases[] = {
        {0, std::nullopt, cores},
        {1, std::nullopt, 1},
        {5, std::nullopt, 5},
        {8, std::nullopt, 8},
        {12, std::nullopt, 8},
        {-2, std::nullopt, cores},
        {4, 1, 1},
        {1, 0, cores},
    };
    for (const auto& c : cases) {
        m_module.Jobs = c.Setting;
        TBatchOptions options;
        options.Jobs = c.Option;
        EXPECT_EQ(MakeBatchSettings(m_module, "", options).Jobs, c.Resolved)
            << "setting " << c.Setting << ", option " << c.Option.value_or(-1);
    }
}

}  // namespace
}  // namespace larkvault
