/*
 * Drives encrypt and decrypt batches through the TBatchFixture helpers with a TRecordingObserver,
 * which records the title, style, task and file lines, progress pairs and finished rows, and can
 * be set to stop at a byte position or after a number of rows. The tests check what a front end is
 * shown, how promptly a cancel takes effect inside a file or a copy step, and what is left on disk
 * afterwards. They also check that PlanBatch predicts the actions and outputs of RunBatch and
 * writes nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_test_support.h"
#include "core/batch/run_batch.h"
#include "core/files/file_copy.h"
#include "log_capture.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TRecordingObserver;
using test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const bool kUsesMemoryTempFolder = test::PreferMemoryTempFolder();

// 42 bytes, not a whole number of 16-byte blocks; its encrypted progress ends at 48 of 48, which
// is three blocks.
const std::string kText = "a text of some length, longer than a block";
constexpr std::size_t kMiB = 1024 * 1024;

class BatchControl : public test::TBatchFixture {};

TEST_F(BatchControl, AWholeBatchShowsTasksFilesAndThrottledProgress) {
    // Three rows: a short text, one MiB, and an empty file.
    auto rows =
        SingleRows({Source("a.txt", kText), Source("big.bin", std::string(kMiB, 'b')), Source("c.txt", "")});
    TRecordingObserver observer;
    Encrypt(rows, "", &observer);
    EXPECT_EQ(observer.Title, "Encrypt Progress");
    EXPECT_EQ(observer.Style, 0);
    EXPECT_EQ(observer.Total, 3u);
    // The task line starts at 0/3 and moves on once per file, so three files give four lines.
    EXPECT_THAT(observer.TaskMsgs, ElementsAre("Completed/Total: 0/3", "Completed/Total: 1/3",
                                               "Completed/Total: 2/3", "Completed/Total: 3/3"));
    EXPECT_THAT(observer.FileMsgs,
                ElementsAre("Current File: a.txt", "Current File: big.bin", "Current File: c.txt"));
    // The last report of each file is its full size; a MiB takes a few reports, not 65536.
    const std::int64_t bigMax = kMiB + 16;
    std::size_t bigReports = 0;
    for (const auto& [position, max] : observer.Progress) {
        bigReports += max == bigMax ? 1 : 0;
    }
    // Between 2 and 20 reports for a MiB shows that progress is throttled rather than sent for
    // each of its 65536 blocks.
    EXPECT_LE(bigReports, 20u);
    EXPECT_GE(bigReports, 2u);
    EXPECT_THAT(observer.Progress, ::testing::Contains(std::pair<std::int64_t, std::int64_t>{48, 48}));
    EXPECT_THAT(observer.Progress,
                ::testing::Contains(std::pair<std::int64_t, std::int64_t>{bigMax, bigMax}));
}

TEST_F(BatchControl, AFastBatchShowsTheTaskLineOnly) {
    // Under EncryptMethod=1 the observer gets style 1 and neither a file line nor byte progress.
    Rules("[Fast]\nEncryptMethod=1\n");
    auto rows = SingleRows({Source("a.txt", kText)});
    TRecordingObserver observer;
    Decrypt(rows, "Fast", &observer);
    EXPECT_EQ(observer.Title, "Decrypt Progress");
    EXPECT_EQ(observer.Style, 1);
    EXPECT_TRUE(observer.FileMsgs.empty());
    EXPECT_TRUE(observer.Progress.empty());
}

// A front end without the task and file lines is not sent them; rows and progress
// come as ever.
TEST_F(BatchControl, AnObserverWithoutMessageLinesGetsRowsAndProgressOnly) {
    auto rows = SingleRows({Source("a.txt", kText), Source("b.txt", kText)});
    TRecordingObserver observer;
    // Marks the observer as one without task and file lines.
    observer.Messages = false;
    Encrypt(rows, "", &observer);
    EXPECT_TRUE(observer.TaskMsgs.empty());
    EXPECT_TRUE(observer.FileMsgs.empty());
    ASSERT_EQ(observer.Rows.size(), 2u);
    EXPECT_EQ(observer.Rows[1].StatusText, "Encrypted");
    EXPECT_THAT(observer.Progress, ::testing::Contains(std::pair<std::int64_t, std::int64_t>{48, 48}));
}

// Cancel in the middle of a file: the batch stops at the file's next progress report,
// removes the unfinished output (an older file of its name survives), leaves the
// rows not reached as they were, and counts the rows done.
TEST_F(BatchControl, CancelInTheMiddleOfAFileStopsAtTheNextReport) {
    // Both directions run the same cancel scenario, with file names tagged so that the outputs do
    // not collide.
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt);
        const std::string tag = encrypt ? "enc-" : "dec-";
        fs::create_directories(Out());
        // An older big.bin already in the output folder must survive the cancelled write.
        WriteFileBytes(Out(tag + "big.bin"), "older file");
        // For decrypt, each source is sealed first so that every row has something to decrypt.
        const std::string big = encrypt ? std::string(kMiB, 'b') : Sealed(std::string(kMiB, 'b'));
        auto rows =
            SingleRows({Source(tag + "a.txt", encrypt ? kText : Sealed(kText)), Source(tag + "big.bin", big),
                        Source(tag + "c.txt", encrypt ? kText : Sealed(kText))});
        TRecordingObserver observer;
        // The stop is asked for at 256 KiB, a quarter of the way into big.bin.
        observer.StopAtPosition = 256 * 1024;
        TFileStat fileStat;
        test::TLogCapture log;
        const TBatchOutcome outcome =
            encrypt ? m_module.EncryptFiles(rows, Out(), test::kBatchPassword, "", fileStat, &observer)
                    : m_module.DecryptFiles(rows, Out(), test::kBatchPassword, "", fileStat, &observer);
        EXPECT_EQ(outcome, TBatchOutcome::Cancelled);
        // Only a.txt finished, and the middle count shows that as 1.
        EXPECT_EQ(fileStat, (TFileStat{0, 1, 0}));
        EXPECT_EQ(observer.Rows.size(), 1u);
        // a.txt is complete in the output: it is opened and checked for encrypt, and read as plain
        // text for decrypt.
        EXPECT_EQ(encrypt ? Opened(Out(tag + "a.txt")) : ReadFileBytes(Out(tag + "a.txt")), kText);
        EXPECT_EQ(ReadFileBytes(Out(tag + "big.bin")), "older file");
        // c.txt was never reached.
        EXPECT_FALSE(fs::exists(Out(tag + "c.txt")));
        // The last report is below a MiB, so big.bin was not processed to its end.
        EXPECT_LT(observer.Progress.back().first, static_cast<std::int64_t>(kMiB));
        EXPECT_THAT(log.Text(), HasSubstr(encrypt ? "EncryptFilesAll: cancelled, files done=1/3"
                                                  : "DecryptFilesAll: cancelled, files done=1/3"));
    }
}

// Rows that copy (the plain rest of a Fast file, a file the rule only copies) stop
// as promptly: the copy goes in steps, each reported and each a chance to stop.
TEST_F(BatchControl, CancelDuringACopyStopsAtTheNextStep) {
    const struct {
        const char* name;
        const char* rules;
    } cases[] = {
        {"fast", "[Rule]\nEncryptMethod=1\n"},
        {"not on the encrypt list", "[Rule]\nEncryptMethod=0\nEncryptFileSW=1\nEncryptFileType=.txt\n"},
        {"ignored", "[Rule]\nEncryptMethod=0\nIgnoreFileSW=1\nIgnoreFileType=.bin\n"},
    };
    // Three copy steps, so a stop after the first step leaves two steps undone.
    const std::size_t size = 3 * kCopyStepBytes;
    const std::string big = Source("big.bin", std::string(size, 'b'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rules(c.rules);
        fs::create_directories(Out());
        WriteFileBytes(Out("big.bin"), "older file");
        auto rows = SingleRows({big});
        TRecordingObserver observer;
        // Stops at the first progress report.
        observer.StopAtPosition = 1;
        const std::vector<std::string> fileStat = Encrypt(rows, "Rule", &observer);
        // No row is counted and no row finishes.
        EXPECT_EQ(fileStat, (std::vector<std::string>{"0", "0", "0"}));
        EXPECT_TRUE(observer.Rows.empty());
        EXPECT_EQ(ReadFileBytes(Out("big.bin")), "older file");
        ASSERT_FALSE(observer.Progress.empty());
        // The last report is exactly one step, so the copy stopped after the first of its three
        // steps.
        EXPECT_EQ(observer.Progress.back().first, static_cast<std::int64_t>(kCopyStepBytes));
    }
}

TEST_F(BatchControl, CancelBetweenRowsLeavesLaterRowsUntouched) {
    Rules("[Fast]\nEncryptMethod=1\n");
    auto rows = SingleRows({Source("a.txt", kText), Source("b.txt", kText), Source("c.txt", kText)});
    TRecordingObserver observer;
    // Stops after two rows are complete, before c.txt starts.
    observer.StopAfterRows = 2;
    TFileStat fileStat;
    EXPECT_EQ(m_module.EncryptFiles(rows, Out(), test::kBatchPassword, "Fast", fileStat, &observer),
              TBatchOutcome::Cancelled);
    EXPECT_EQ(fileStat, (TFileStat{0, 2, 0}));
    EXPECT_EQ(observer.Rows.size(), 2u);
    EXPECT_TRUE(fs::exists(Out("b.txt")));
    EXPECT_FALSE(fs::exists(Out("c.txt")));
}

// The dry run names and classifies every row as the real run does, and writes
// nothing at all, not even the output folder.
TEST_F(BatchControl, TheDryRunPlansWhatTheRunDoesAndWritesNothing) {
    // ".doc>.dat" encrypts .doc files under a .dat name, ".txt" encrypts without renaming, and any
    // other file is copied.
    Rules("[Docs]\nEncryptFileSW=1\nEncryptFileType=.doc>.dat|.txt\n");
    // The first two rows keep tree as their base, so their outputs keep sub/; the other two rows
    // have no base.
    std::vector<TFileRow> rows{
        {Source("tree/sub/report.doc", kText), Src("tree")},
        {Source("tree/sub/notes.txt", kText), Src("tree")},
        {Source("one/notes.txt", kText), {}},
        {Source("image.png", kText), {}},
    };
    const TBatchSettings settings = MakeBatchSettings(m_module, "Docs");
    const auto plan = PlanBatch(TBatchDirection::Encrypt, settings, rows, Out("new"));
    // Planning touches nothing, and not even the output root exists afterwards.
    EXPECT_FALSE(fs::exists(Out()));
    ASSERT_EQ(plan.size(), 4u);
    const TPlanAction actions[] = {TPlanAction::Encrypt, TPlanAction::Encrypt, TPlanAction::Encrypt,
                                   TPlanAction::Copy};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].Source, rows[i].FileName);
        EXPECT_EQ(plan[i].Action, actions[i]);
        EXPECT_EQ(plan[i].EncryptMethod, kEncryptMethodWhole);
        EXPECT_FALSE(plan[i].OutputExists);
    }
    // tree/sub/report.doc is planned to land at new/sub/report.dat.
    EXPECT_EQ(plan[0].Output, Out("new/sub/report.dat"));

    TRecordingObserver observer;
    TFileStat fileStat;
    // The real run's rows must go to exactly the planned outputs.
    RunBatch(TBatchDirection::Encrypt, settings, rows, Out("new"), test::kBatchPassword, fileStat, observer);
    ASSERT_EQ(observer.Rows.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(observer.Rows[i].Output, plan[i].Output);
    }
    // Planned again, every output is there: the run would replace each.
    const auto again = PlanBatch(TBatchDirection::Encrypt, settings, rows, Out("new"));
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].Output, plan[i].Output);
        EXPECT_TRUE(again[i].OutputExists) << again[i].Output;
    }

    // Planning the decrypt: the renamed .dat file is restored by signature, the .txt file is
    // decrypted, the .png file is copied, and back/ is not created.
    const auto decryptPlan = PlanBatch(
        TBatchDirection::Decrypt, settings,
        SingleRows({Out("new/sub/report.dat"), Out("new/sub/notes.txt"), Out("new/image.png")}), Out("back"));
    EXPECT_EQ(decryptPlan[0].Action, TPlanAction::RestoreBySignature);
    EXPECT_EQ(decryptPlan[1].Action, TPlanAction::Decrypt);
    EXPECT_EQ(decryptPlan[2].Action, TPlanAction::Copy);
    EXPECT_FALSE(fs::exists(Out("back")));
    EXPECT_STREQ(PlanActionName(decryptPlan[0].Action), "restore-by-signature");
}

}  // namespace
}  // namespace larkvault
