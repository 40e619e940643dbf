// A batch whose files change between the listing and the run, or while it runs:
// sources that vanish, shrink, grow, turn unreadable or into something that is
// not a file, source folders replaced by a file or a link, an output folder that
// goes away or becomes a file. Every row ends complete or failed with a reason
// naming its file, nothing partial is left, nothing is written outside the output
// folder, the sources stay as they were, the counts add up and each failure is
// logged; rows run one at a time and beside each other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/file_row.h"
#include "core/data_module.h"
#include "file_test_support.h"
#include "log_capture.h"
#include "scratch_folder.h"

namespace larkvault {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TScratchFolder;
using test::WriteFileBytes;

constexpr const char* kPassword = "changing world";

// The first file is large enough for the rows after it to run on other threads
// while it is encrypted.
const std::string kLarge(std::size_t{1} << 20 | 5, 'L');

// When the change is made.
enum class TWhen {
    // After the rows are listed, before the batch starts.
    BeforeRun,
    // From the observer, while the first file is read: its progress stands inside it.
    InsideFirstFile,
    // From the observer, once the first row is reported finished.
    AfterFirstRow
};

enum class TExpect { Done, Failed };
constexpr TExpect D = TExpect::Done;
constexpr TExpect F = TExpect::Failed;

struct TChangeCase {
    const char* Name;
    TWhen When;
    // Makes the change below the scratch folder.
    std::function<void(const fs::path& Root)> Apply;
    // What each row (a, b, sub/c, sub/d) ends as when rows run one at a time; empty
    // when that depends on where the run stands when the change comes.
    std::vector<TExpect> OneAtATime;
    // The change is a permission, which root passes.
    bool NeedsPermissions = false;
    // What the reason of every failed row says (a regular expression); empty when
    // the rows fail for more than one reason.
    const char* Reason = "";
};

void Replace(const fs::path& path, const std::function<void(const fs::path&)>& make) {
    fs::remove_all(path);
    make(path);
}

const std::vector<TChangeCase> kChanges{
    {"SourceVanishes",
     TWhen::BeforeRun,
     [](const fs::path& root) { fs::remove(root / "src/b.txt"); },
     {D, F, D, D},
     false,
     "No such file or directory"},
    {"SourceShrinks",
     TWhen::BeforeRun,
     [](const fs::path& root) { fs::resize_file(root / "src/b.txt", 5); },
     {D, D, D, D}},
    {"SourceGrows",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         WriteFileBytes(root / "src/b.txt", ReadFileBytes(root / "src/b.txt") + std::string(70001, 'g'));
     },
     {D, D, D, D}},
    {"SourceUnreadable",
     TWhen::BeforeRun,
     [](const fs::path& root) { fs::permissions(root / "src/b.txt", fs::perms::none); },
     {D, F, D, D},
     true,
     "Permission denied"},
    {"SourceBecomesAFolder",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         Replace(root / "src/b.txt", [](const fs::path& p) { fs::create_directory(p); });
     },
     {D, F, D, D},
     false,
     "Is a directory"},
    {"SourceBecomesAFifo",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         Replace(root / "src/b.txt", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); });
     },
     {D, F, D, D},
     false,
     "not a regular file"},
    {"SourceFolderBecomesAFile",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         Replace(root / "src/sub", [](const fs::path& p) { WriteFileBytes(p, "a file now"); });
     },
     {D, D, F, F},
     false,
     "Not a directory"},
    // The rows name the files through the link, as a path typed by hand would.
    {"SourceFolderBecomesALink",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         fs::create_directory(root / "elsewhere");
         WriteFileBytes(root / "elsewhere/c.txt", "another c");
         WriteFileBytes(root / "elsewhere/d.txt", "another d");
         Replace(root / "src/sub",
                 [&root](const fs::path& p) { fs::create_directory_symlink(root / "elsewhere", p); });
     },
     {D, D, D, D}},
    {"SourceFolderBecomesADanglingLink",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         Replace(root / "src/sub", [](const fs::path& p) { fs::create_directory_symlink("../nowhere", p); });
     },
     {D, D, F, F},
     false,
     "No such file or directory"},
    // An output's name taken by a folder fails its row and leaves the folder be.
    {"OutputNameTakenByAFolder",
     TWhen::BeforeRun,
     [](const fs::path& root) { fs::create_directory(root / "out/b.txt"); },
     {D, F, D, D},
     false,
     "Is a directory"},
    // A link in an output's place is replaced; the file it points to is not written.
    {"OutputNameIsALinkOutside",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         fs::create_directory(root / "outside");
         WriteFileBytes(root / "outside/kept.txt", "keep me");
         fs::create_symlink(root / "outside/kept.txt", root / "out/b.txt");
     },
     {D, D, D, D}},
    {"OutputSubfolderIsALinkOutside",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         fs::create_directory(root / "outside");
         Replace(root / "out/sub",
                 [&root](const fs::path& p) { fs::create_directory_symlink(root / "outside", p); });
     },
     {D, D, F, F},
     false,
     "is a symbolic link, which outputs never pass"},
    {"OutputFolderGone",
     TWhen::BeforeRun,
     [](const fs::path& root) { fs::remove_all(root / "out"); },
     {D, D, D, D}},
    {"OutputFolderIsAFile",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         Replace(root / "out", [](const fs::path& p) { WriteFileBytes(p, "not a folder"); });
     },
     {F, F, F, F},
     false,
     "The output folder \".*\" is not a folder"},
    // A source that is a file of its output's name under another name keeps it: the
    // output takes another name.
    {"SourceBecomesALinkToItsOutput",
     TWhen::BeforeRun,
     [](const fs::path& root) {
         WriteFileBytes(root / "out/b.txt", "an earlier output");
         Replace(root / "src/b.txt",
                 [&root](const fs::path& p) { fs::create_symlink(root / "out/b.txt", p); });
     },
     {D, D, D, D}},
    {"SourceShrinksWhileRead",
     TWhen::InsideFirstFile,
     [](const fs::path& root) { fs::resize_file(root / "src/a.txt", 1000); },
     {F, D, D, D},
     false,
     "changed while being read"},
    {"SourceGrowsWhileRead",
     TWhen::InsideFirstFile,
     [](const fs::path& root) { std::ofstream(root / "src/a.txt", std::ios::app) << "more"; },
     {F, D, D, D},
     false,
     "changed while being read"},
    {"SourceRewrittenInPlaceWhileRead",
     TWhen::InsideFirstFile,
     [](const fs::path& root) {
         std::fstream file(root / "src/a.txt", std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(17);
         file << "X";
     },
     {F, D, D, D},
     false,
     "changed while being read"},
    {"LaterSourceVanishesMidBatch",
     TWhen::AfterFirstRow,
     [](const fs::path& root) { fs::remove(root / "src/sub/c.txt"); },
     {D, D, F, D},
     false,
     "No such file or directory"},
    {"LaterSourceGrowsMidBatch",
     TWhen::AfterFirstRow,
     [](const fs::path& root) { WriteFileBytes(root / "src/sub/d.txt", std::string(5000, 'G')); },
     {D, D, D, D}},
    {"OutputFolderVanishesMidBatch",
     TWhen::AfterFirstRow,
     [](const fs::path& root) { fs::remove_all(root / "out"); },
     {},
     false,
     "was removed"},
    {"OutputFolderBecomesAFileMidBatch",
     TWhen::AfterFirstRow,
     [](const fs::path& root) {
         Replace(root / "out", [](const fs::path& p) { WriteFileBytes(p, "not a folder"); });
     },
     {},
     false,
     "was removed|is not a folder"},
    // A link put in the output tree must not carry outputs out of it.
    {"OutputSubfolderBecomesALinkMidBatch",
     TWhen::AfterFirstRow,
     [](const fs::path& root) {
         fs::create_directory(root / "outside");
         Replace(root / "out/sub",
                 [&root](const fs::path& p) { fs::create_directory_symlink(root / "outside", p); });
     },
     {},
     false,
     "was removed|is a symbolic link"},
};

// Records the rows and makes the change when the case says.
class TChangingObserver final : public TBatchObserver {
public:
    using THook = std::function<void(const std::vector<TRowResult>& rowsSoFar)>;
    TChangingObserver(TWhen when, THook change) : m_when(when), m_change(std::move(change)) {}

    std::vector<TRowResult> Rows;

    void BatchStarted(const std::string&, std::int32_t, std::size_t) override {}
    void RowFinished(const TRowResult& row) override {
        Rows.push_back(row);
        if (m_when == TWhen::AfterFirstRow) {
            ChangeOnce();
        }
    }
    void SetTaskMsg(const std::string&) override {}
    void SetFileMsg(const std::string&) override {}
    // Rows one at a time report the file's progress.
    void FileProgress(std::int64_t position, std::int64_t max) override {
        if (m_when == TWhen::InsideFirstFile && Rows.empty() && position > 0 && position < max) {
            ChangeOnce();
        }
    }
    // Rows beside each other report the first unfinished one's.
    void BatchProgress(const TBatchProgress& progress) override {
        if (m_when == TWhen::InsideFirstFile && progress.FirstUnfinished == 0 && progress.FirstPosition > 0 &&
            progress.FirstPosition < progress.FirstSize) {
            ChangeOnce();
        }
    }
    bool CancelRequested() override { return false; }

private:
    void ChangeOnce() {
        if (m_change) {
            m_change(Rows);
            m_change = nullptr;
        }
    }

    TWhen m_when;
    THook m_change;
};

std::string Digest(const std::string& content) {
    return std::to_string(content.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(content));
}

// Every entry below root, links not followed, with the size and a digest of what
// a regular file holds (a failure then shows no megabyte of content).
std::map<std::string, std::string> TreeOf(const fs::path& root, const fs::path& except) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == except) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = fs::symlink_status(it->path());
        tree[it->path().string()] = fs::is_regular_file(status) ? Digest(ReadFileBytes(it->path()))
                                                                : std::to_string(int(status.type()));
    }
    return tree;
}

class BatchChange : public ::testing::TestWithParam<TChangeCase> {
protected:
    struct TRun {
        std::vector<TRowResult> Rows;
        TFileStat Stat;
        std::vector<TExpect> Ends;
    };

    TBatchOptions Jobs(int jobs) const {
        TBatchOptions options;
        options.Jobs = jobs;
        return options;
    }

    // One batch of four rows in a fresh folder under the change of the case, with
    // every check that holds whatever the timing.
    TRun RunChanged(const TChangeCase& change, int jobs) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        TScratchFolder folder;
        const fs::path root = folder.Path();
        const fs::path out = root / "out";
        fs::create_directories(root / "src/sub");
        fs::create_directories(out / "sub");
        WriteFileBytes(root / "src/a.txt", kLarge);
        WriteFileBytes(root / "src/b.txt", "bravo: the second file");
        WriteFileBytes(root / "src/sub/c.txt", "charlie, in a folder");
        WriteFileBytes(root / "src/sub/d.txt", "delta");
        const std::vector<std::string> names{"a.txt", "b.txt", "sub/c.txt", "sub/d.txt"};
        std::vector<TFileRow> rows;
        for (const std::string& name : names) {
            rows.push_back({(root / "src" / name).string(), (root / "src").string()});
        }
        // What each row's output may hold: its source before the change or after it.
        std::vector<std::set<std::string>> contents(rows.size());
        const auto noteContents = [&] {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (fs::is_regular_file(rows[i].FileName)) {
                    contents[i].insert(Digest(ReadFileBytes(rows[i].FileName)));
                }
            }
        };
        noteContents();
        // What lies outside the output folder once the change is made: the run adds nothing to it.
        std::map<std::string, std::string> outside = TreeOf(root, out);
        std::map<std::string, std::string> earlierFiles;
        std::optional<test::TSourceGuard> sources;
        // The outputs of the rows reported before the change, which may take them away.
        std::map<std::string, std::string> reportedOutputs;
        const auto makeChange = [&](const std::vector<TRowResult>& rowsSoFar) {
            for (const TRowResult& row : rowsSoFar) {
                if (!row.Output.empty()) {
                    reportedOutputs[row.Output] = ReadFileBytes(row.Output);
                }
            }
            change.Apply(root);
            if (change.When != TWhen::BeforeRun) {
                noteContents();
            }
            outside = TreeOf(root, out);
            // What the output folder holds now may stay; the run adds only its outputs.
            if (fs::is_directory(fs::symlink_status(out))) {
                earlierFiles = TreeOf(out, {});
            }
            sources.emplace();
            for (const TFileRow& row : rows) {
                if (fs::is_regular_file(row.FileName)) {
                    sources->Add(row.FileName);
                }
            }
        };
        if (change.When == TWhen::BeforeRun) {
            makeChange({});
            // Only the content the run finds counts.
            contents.assign(rows.size(), {});
            noteContents();
        }
        TChangingObserver observer(change.When, change.When == TWhen::BeforeRun
                                                    ? TChangingObserver::THook()
                                                    : TChangingObserver::THook(makeChange));
        test::TLogCapture log;
        TDMCommon module = Module(root);
        TRun run;
        const TBatchOutcome outcome =
            module.EncryptFiles(rows, out.string(), kPassword, "", run.Stat, &observer, Jobs(jobs));
        EXPECT_EQ(outcome, TBatchOutcome::Completed);
        run.Rows = observer.Rows;

        EXPECT_EQ(TreeOf(root, out), outside) << "the run changed something outside its output folder";
        if (sources) {
            sources->ExpectUnchanged();
        }
        EXPECT_FALSE(test::HasTemporaryFiles(root));
        const std::string logText = log.Text();
        std::set<std::string> outputs;
        std::int64_t done = 0;
        std::int64_t failed = 0;
        if (observer.Rows.size() != rows.size()) {
            ADD_FAILURE() << observer.Rows.size() << " of " << rows.size() << " rows reported";
            return run;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TRowResult& row = observer.Rows[i];
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(row.Index, i);
            EXPECT_EQ(row.Source, rows[i].FileName);
            const std::string planned = (out / names[i]).string();
            if (row.Status == TRowStatus::Encrypted) {
                ++done;
                run.Ends.push_back(D);
                EXPECT_EQ(row.Error, "");
                // Its planned name, or one with the suffix where that name is a source.
                EXPECT_EQ(fs::path(row.Output).parent_path(), fs::path(planned).parent_path());
                const auto reported = reportedOutputs.find(row.Output);
                if (reported != reportedOutputs.end()) {
                    EXPECT_THAT(contents[i], ::testing::Contains(Digest(Opened(reported->second))));
                    outputs.insert(row.Output);
                } else if (fs::is_regular_file(fs::symlink_status(row.Output))) {
                    EXPECT_THAT(contents[i], ::testing::Contains(Digest(Opened(ReadFileBytes(row.Output)))))
                        << "the output holds neither the source before the change nor after it";
                    outputs.insert(row.Output);
                } else {
                    ADD_FAILURE() << "a complete row left no output: " << row.Output;
                }
            } else {
                ++failed;
                run.Ends.push_back(F);
                EXPECT_EQ(row.Status, TRowStatus::Unencrypt);
                EXPECT_EQ(row.Output, "");
                EXPECT_TRUE(row.Error.find(rows[i].FileName) != std::string::npos ||
                            row.Error.find(planned) != std::string::npos)
                    << "the reason names no file: " << row.Error;
                EXPECT_THAT(row.Error, ::testing::ContainsRegex(change.Reason));
                EXPECT_THAT(logText, ::testing::HasSubstr("EncryptFilesAll: " + rows[i].FileName))
                    << "the failure is not logged";
            }
        }
        EXPECT_EQ(run.Stat, (TFileStat{0, done, failed}));
        if (fs::is_directory(fs::symlink_status(out))) {
            for (const auto& entry : fs::recursive_directory_iterator(out)) {
                const std::string name = entry.path().string();
                if (!entry.is_directory() && outputs.count(name) == 0) {
                    const auto earlier = earlierFiles.find(name);
                    EXPECT_TRUE(earlier != earlierFiles.end() && TreeOf(out, {})[name] == earlier->second)
                        << name << " is neither a completed row's output nor was there before";
                }
            }
        }
        return run;
    }

    static TDMCommon Module(const fs::path& root) {
        TDMCommon module;
        module.AppRuleFileName = (root / "Rule.ini").string();
        module.EncSuffix = "_encpt";
        module.DecSuffix = "_decpt";
        module.KeyBitIdx = 0;
        module.ModeIdx = 1;
        module.KeyEncodingIdx = 1;
        module.PaddingModeIdx = 1;
        return module;
    }

    // An output's bytes decrypted by hand under the batch's cipher (CBC, 128 bit, UTF-8, PKCS7Padding).
    std::string Opened(const std::string& sealed) {
        const std::string file = m_work.File("sealed");
        const std::string plain = m_work.File("opened");
        WriteFileBytes(file, sealed);
        TDMCommon::AESDecryptFile(file, plain, kPassword, TKeyEncoding::UTF8, TKeySize::AES128,
                                  TDMCommon::AESInitVector, TPaddingMode::PKCS7Padding, TChainingMode::CBC,
                                  nullptr);
        std::string content = ReadFileBytes(plain);
        fs::remove(plain);
        return content;
    }

    TScratchFolder m_work;
};

TEST_P(BatchChange, EveryRowEndsCompleteOrFailedWithItsFileNamed) {
    const TChangeCase& change = GetParam();
    if (change.NeedsPermissions && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file whatever its permissions; change_unreadable_source_as_nobody runs "
                        "this case as another user";
    }
    const TRun oneAtATime = RunChanged(change, 1);
    if (!change.OneAtATime.empty()) {
        EXPECT_EQ(oneAtATime.Ends, change.OneAtATime);
    }
    for (const int jobs : {2, 4}) {
        const TRun beside = RunChanged(change, jobs);
        if (change.When == TWhen::BeforeRun) {
            EXPECT_EQ(beside.Ends, oneAtATime.Ends) << "with " << jobs << " jobs";
            EXPECT_EQ(beside.Stat, oneAtATime.Stat) << "with " << jobs << " jobs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, BatchChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<TChangeCase>& c) { return c.param.Name; });

}  // namespace
}  // namespace larkvault
