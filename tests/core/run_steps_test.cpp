/*
 * Tests the steps around a batch run. SettleDestPath turns the output policy, a custom folder and
 * an optional folder picker into the destination folder, or into nothing to cancel the run. For
 * the beside-the-sources policy it also rewrites every row's base folder. A full encrypt run then
 * checks where the outputs land, and the exact log lines are checked for both directions.
 * TBatchFixture supplies the module, the log capture and the source helpers used below.
 */
#include "core/run/run_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_test_support.h"
#include "core/batch/run_batch.h"

namespace larkvault {
namespace {

using test::ReadFileBytes;
using test::TRecordingObserver;
using ::testing::Contains;
using ::testing::ElementsAre;

const std::string kText = "a text of some length, longer than a block";

class RunSteps : public test::TBatchFixture {};

// One case for SettleDestPath under the other policies: the policy, the custom folder, the
// picker's answer and the expected destination.
struct TDestCase {
    const char* name;
    int outputIndex;
    std::string customPath;
    // What the picker answers; nothing: the front end has no picker.
    std::optional<std::string> picked;
    std::optional<std::string> destPath;
};

TEST_F(RunSteps, TheOutputPolicySettlesTheFolderOrCancelsTheRun) {
    // Every destination returned ends with a separator, added only when missing. An empty answer
    // from the picker cancels just like having no picker. An unset custom folder, or an unknown
    // policy whether negative or too large, cancels too.
    const TDestCase cases[] = {
        {"asked: the folder picked, with a separator", kOutputAsk, "/custom", "/picked/here",
         "/picked/here/"},
        {"asked: a picked folder that has its separator", kOutputAsk, "", "/picked/", "/picked/"},
        {"asked: the picker cancelled", kOutputAsk, "/custom", "", std::nullopt},
        {"asked: no picker", kOutputAsk, "/custom", std::nullopt, std::nullopt},
        {"the fixed folder", kOutputCustomPath, "/enc", "/picked", "/enc/"},
        {"the fixed folder, written with its separator", kOutputCustomPath, "/enc/", std::nullopt, "/enc/"},
        {"the fixed folder, not set", kOutputCustomPath, "", "/picked", std::nullopt},
        {"an unknown policy", 3, "/enc", "/picked", std::nullopt},
        {"a negative policy", -1, "/enc", "/picked", std::nullopt},
    };
    for (const TDestCase& c : cases) {
        std::vector<TFileRow> rows{{"/data/sub/a.txt", "/data"}};
        int asked = 0;
        // Left empty when the case has no answer, standing for a front end without a picker.
        TFolderPicker picker;
        if (c.picked) {
            picker = [&] {
                ++asked;
                return *c.picked;
            };
        }
        EXPECT_EQ(SettleDestPath(c.outputIndex, c.customPath, rows, picker), c.destPath) << c.name;
        // The picker is asked exactly once, and only under the ask policy when a picker exists;
        // the fixed folder never asks.
        EXPECT_EQ(asked, c.outputIndex == kOutputAsk && c.picked ? 1 : 0) << c.name;
        EXPECT_EQ(rows[0].BasePath, "/data") << c.name << ": only policy 1 changes the rows";
    }
}

// Beside the sources: the output folder is the rows' common folder, and so is
// every row's base folder, so each output lands in its own source's folder.
TEST_F(RunSteps, BesideTheSourcesEveryRowIsMirroredFromTheCommonFolder) {
    // The common folder is taken over the sources' own folders, whatever each row's base was, and
    // an empty base marks a file picked on its own. When only the root is shared, the destination
    // is "/" with no second separator.
    const struct {
        const char* name;
        std::vector<TFileRow> rows;
        std::string base;
        std::string destPath;
    } cases[] = {
        {"a folder added", {{"/data/sub/a.txt", "/data"}, {"/data/b.txt", "/data"}}, "/data", "/data/"},
        {"files picked from one folder", {{"/pick/a.txt", ""}, {"/pick/b.doc", ""}}, "/pick", "/pick/"},
        {"two folders and a single file",
         {{"/d/one/x/a.txt", "/d/one"}, {"/d/two/b.txt", "/d/two"}, {"/d/c.txt", ""}},
         "/d",
         "/d/"},
        {"nothing in common but the root", {{"/a/f.txt", ""}, {"/b/g.txt", ""}}, "/", "/"},
    };
    for (const auto& c : cases) {
        std::vector<TFileRow> rows = c.rows;
        EXPECT_EQ(SettleDestPath(kOutputBeside, "/custom", rows, {}), c.destPath) << c.name;
        for (const TFileRow& row : rows) {
            EXPECT_EQ(row.BasePath, c.base) << c.name;
        }
    }
    std::vector<TFileRow> none;
    // With no rows there is no common folder, so the run is cancelled.
    EXPECT_EQ(SettleDestPath(kOutputBeside, "", none, {}), std::nullopt);
}

// A run beside its sources, end to end: an added folder keeps each output in its
// source's own sub-folder with the suffix, and picked files stay in their folder.
TEST_F(RunSteps, ARunBesideItsSourcesPutsEachOutputNextToItsSource) {
    std::vector<TFileRow> rows{{Source("sub/a.txt", kText), Src()}, {Source("b.doc", kText), {}}};
    // No picker is passed because this policy never asks.
    const std::optional<std::string> destPath = SettleDestPath(kOutputBeside, "", rows, {});
    ASSERT_EQ(destPath, Src());
    TFileStat fileStat;
    TRecordingObserver observer;
    RunBatch(TBatchDirection::Encrypt, MakeBatchSettings(m_module, ""), rows, *destPath, test::kBatchPassword,
             fileStat, observer);
    ASSERT_EQ(observer.Rows.size(), 2u);
    // The output keeps the source's sub-folder below the common base and takes _encpt before the
    // extension.
    EXPECT_EQ(observer.Rows[0].Output, Src("sub/a_encpt.txt"));
    EXPECT_EQ(observer.Rows[1].Output, Src("b_encpt.doc"));
    // Opening the output gives back the source text.
    EXPECT_EQ(Opened(Src("sub/a_encpt.txt")), kText);
}

TEST_F(RunSteps, TheRunsLogLinesInBothDirections) {
    LogRunStart(TBatchDirection::Encrypt, 5, "Documents only", 1);
    LogRunNoDestination(TBatchDirection::Encrypt);
    // The three numbers of TFileStat print as ignored, then encrypted and unencrypted, or
    // decrypted and undecrypted in the decrypt direction.
    LogRunDone(TBatchDirection::Encrypt, "/out/", TFileStat{0, 4, 1});
    // An empty rule name still prints rule= with nothing after it.
    LogRunStart(TBatchDirection::Decrypt, 2, "", 0);
    LogRunNoDestination(TBatchDirection::Decrypt);
    LogRunDone(TBatchDirection::Decrypt, "/back/", TFileStat{3, 12, 0});
    EXPECT_THAT(m_log.Messages(),
                ElementsAre("Encrypt: start, files=5 rule=Documents only outputIndex=1",
                            "Encrypt: no destination path, operation cancelled",
                            "Encrypt: done, dest=/out/ ignored=0 encrypted=4 unencrypted=1",
                            "Decrypt: start, files=2 rule= outputIndex=0",
                            "Decrypt: no destination path, operation cancelled",
                            "Decrypt: done, dest=/back/ ignored=3 decrypted=12 undecrypted=0"));
}

}  // namespace
}  // namespace larkvault
