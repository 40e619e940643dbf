// A batch on a worker thread, as the window runs it, while the window's thread
// cancels it, reads its progress and changes the data module's settings. Built
// to be run under ThreadSanitizer too (the tsan preset, label concurrency).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch_test_support.h"
#include "core/batch/run_batch.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;

const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

const std::string kText = "a text of some length, longer than a block";
constexpr std::int64_t kBigSize = 4 * 1024 * 1024;

// What the window's progress dialog holds: atomics written by the batch and read
// on a timer, and the Cancel button's flag. Rows are only touched by the worker.
class TThreadObserver final : public TBatchObserver {
public:
    std::atomic<std::int64_t> Position{0};
    std::atomic<std::int64_t> Max{0};
    std::atomic<bool> Cancel{false};
    std::vector<TRowResult> Rows;

    void BatchStarted(const std::string&, std::int32_t, std::size_t) override {}
    void RowFinished(const TRowResult& row) override { Rows.push_back(row); }
    void SetTaskMsg(const std::string&) override {}
    void SetFileMsg(const std::string&) override {}
    void FileProgress(std::int64_t position, std::int64_t max) override {
        Max.store(max);
        Position.store(position);
        // Inside the big file the batch waits for the cancel, so that the stop
        // always lands mid-file however the two threads are scheduled.
        while (max > kBigSize && position > 0 && position < max && !Cancel.load()) {
            std::this_thread::yield();
        }
    }
    bool CancelRequested() override { return Cancel.load(); }
};

class BatchThread : public test::TBatchFixture {};

TEST_F(BatchThread, AWorkerBatchIsCancelledWhileTheSettingsChangeBesideIt) {
    Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.txt|.bin\n");
    const std::vector<TFileRow> rows = SingleRows(
        {Source("a.txt", kText), Source("big.bin", std::string(kBigSize, 'b')), Source("c.txt", kText)});
    const TBatchSettings settings = MakeBatchSettings(m_module, "Docs");

    TThreadObserver observer;
    TFileStat fileStat;
    std::atomic<bool> finished{false};
    TBatchOutcome outcome = TBatchOutcome::Completed;
    std::thread worker([&] {
        outcome = RunBatch(TBatchDirection::Encrypt, settings, rows, Out(), test::kBatchPassword, fileStat,
                           observer);
        finished.store(true);
    });

    // The window's thread: the settings dialog and the rule file change while the
    // progress dialog polls; Cancel is pressed once the big file is under way.
    int turn = 0;
    while (!finished.load()) {
        m_module.KeyBitIdx = turn % 3;
        m_module.ModeIdx = turn % 2;
        m_module.PaddingModeIdx = (turn + 1) % 2;
        m_module.EncSuffix = "_changed" + std::to_string(turn);
        if (turn == 0) {
            Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.png\n");
        }
        ++turn;
        if (observer.Max.load() > kBigSize && observer.Position.load() > 0) {
            observer.Cancel.store(true);
        }
        std::this_thread::yield();
    }
    worker.join();

    EXPECT_EQ(outcome, TBatchOutcome::Cancelled);
    EXPECT_EQ(fileStat, (TFileStat{0, 1, 0}));
    ASSERT_EQ(observer.Rows.size(), 1u);
    EXPECT_EQ(observer.Rows[0].Output, Out("a.txt"));
    // Made with the settings taken before the run, not the ones changed during it.
    EXPECT_EQ(Opened(Out("a.txt")), kText);
    EXPECT_FALSE(fs::exists(Out("big.bin")));
    EXPECT_FALSE(fs::exists(Out("c.txt")));
}

}  // namespace
}  // namespace larkvault
