// Sources that change after the command line has listed them and before it runs
// them (it lists, then waits for its password): each file ends encrypted or
// failed with its name in the reason, in the JSON lines and the log; nothing
// partial is left, the sources stay as they are, the counts add up and the exit
// status says a file failed; one file at a time and several at once alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "cli_fixture.h"
#include "flat_json.h"
#include "report_csv.h"
#include "scratch_folder.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

enum class TEnd { Encrypted, Unencrypt };
constexpr TEnd E = TEnd::Encrypted;
constexpr TEnd U = TEnd::Unencrypt;

struct TSourceChange {
    const char* name;
    // Changes the listed tree below src (a.txt, b.txt, sub/c.txt, sub/d.txt).
    std::function<void(const fs::path& src)> apply;
    // How a.txt, b.txt, sub/c.txt and sub/d.txt end.
    std::vector<TEnd> ends;
    // A permission that root passes: the run is made as another user then.
    bool asAnotherUser = false;
};

void Replace(const fs::path& path, const std::function<void(const fs::path&)>& make) {
    fs::remove_all(path);
    make(path);
}

const TSourceChange kSourceChanges[] = {
    {"vanishes", [](const fs::path& src) { fs::remove(src / "b.txt"); }, {E, U, E, E}},
    {"shrinks", [](const fs::path& src) { fs::resize_file(src / "b.txt", 3); }, {E, E, E, E}},
    {"grows",
     [](const fs::path& src) { std::ofstream(src / "b.txt", std::ios::app) << std::string(70001, 'g'); },
     {E, E, E, E}},
    {"turns_unreadable",
     [](const fs::path& src) { fs::permissions(src / "b.txt", fs::perms::none); },
     {E, U, E, E},
     true},
    {"becomes_a_folder",
     [](const fs::path& src) { Replace(src / "b.txt", [](const fs::path& p) { fs::create_directory(p); }); },
     {E, U, E, E}},
    {"becomes_a_fifo",
     [](const fs::path& src) {
         Replace(src / "b.txt", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); });
     },
     {E, U, E, E}},
    {"folder_becomes_a_file",
     [](const fs::path& src) {
         Replace(src / "sub", [](const fs::path& p) { std::ofstream(p) << "a file now"; });
     },
     {E, E, U, U}},
    {"folder_becomes_a_dangling_link",
     [](const fs::path& src) {
         Replace(src / "sub", [](const fs::path& p) { fs::create_directory_symlink("../nowhere", p); });
     },
     {E, E, U, U}},
};

// Gives every entry below and at path to nobody, so that a run as nobody can
// use the tree as its own.
void GiveToNobody(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNoGroup), 0) << path;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNoGroup), 0) << entry.path();
    }
}

// Every entry below folder, links not followed, with its modification time and
// what a regular file holds (nothing when it cannot be read).
std::map<std::string, std::string> SourcesBelow(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat facts {};
        ::lstat(entry.path().c_str(), &facts);
        std::string& text = tree[entry.path().string()];
        text = std::to_string(facts.st_mode) + " " + std::to_string(facts.st_mtim.tv_sec) + "." +
               std::to_string(facts.st_mtim.tv_nsec);
        if (S_ISREG(facts.st_mode)) {
            text += " " + larkvault::test::ReadFileBytes(entry.path());
        }
    }
    return tree;
}

// Opens the FIFO the program reads its password from, once it does: by then it has
// listed its files. -1 when it never comes to it.
int OpenWhenRead(const std::string& fifo) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO) {
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

class ChangingSourcesTest : public CliTest, public ::testing::WithParamInterface<TSourceChange> {
protected:
    struct TRun {
        ProcessResult result;
        std::vector<TEnd> ends;
    };

    // Lists tree/src, changes it while the program waits for its password, then lets it run.
    TRun EncryptChanged(const std::string& tree, int jobs) {
        SCOPED_TRACE(tree);
        const TSourceChange& change = GetParam();
        const std::vector<std::string> names{"a.txt", "b.txt", "sub/c.txt", "sub/d.txt"};
        WriteFile(tree + "/src/a.txt", std::string((1 << 20) + 5, 'a'));
        WriteFile(tree + "/src/b.txt", "bravo, the second file");
        WriteFile(tree + "/src/sub/c.txt", "charlie");
        WriteFile(tree + "/src/sub/d.txt", "delta");
        const std::string fifo = Path(tree + "/password");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> launcher;
        if (change.asAnotherUser && ::geteuid() == 0) {
            fs::create_directories(Path("data/logs"));
            GiveToNobody(Path("."));
            launcher = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        RunningCli cli(
            {"--data-dir", DataDir(), "encrypt", "--json", "--jobs", std::to_string(jobs), "-o",
             Path(tree + "/out"), "--report", Path(tree + "/report.csv"), "-p", fifo, Path(tree + "/src")},
            "", launcher);
        const int password = OpenWhenRead(fifo);
        EXPECT_GE(password, 0) << "the program never read its password";
        change.apply(Path(tree + "/src"));
        const auto sources = SourcesBelow(Path(tree + "/src"));
        EXPECT_EQ(::write(password, "pw", 2), 2);
        ::close(password);
        TRun run{cli.Wait(std::chrono::seconds(120)), {}};
        EXPECT_FALSE(run.result.killedAtDeadline);

        EXPECT_EQ(SourcesBelow(Path(tree + "/src")), sources) << "a source was changed";
        const std::string logs = Logs();
        const std::vector<std::string> lines = Lines(run.result.out);
        EXPECT_EQ(lines.size(), names.size() + 1) << run.result.out << run.result.err;
        const auto report = larkvault::test::ParseCsv(ReadFile(tree + "/report.csv"));
        EXPECT_EQ(report.size(), names.size() + 1) << "a heading and a line per file";
        std::int64_t encrypted = 0;
        std::int64_t failed = 0;
        for (std::size_t i = 0; i < names.size() && i < lines.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const JsonObject row = ParseFlatJson(lines[i]);
            const std::string source = Path(tree + "/src/" + names[i]);
            const std::string output = Path(tree + "/out/" + names[i]);
            EXPECT_EQ(std::get<std::string>(row.at("source")), source);
            const std::string status = std::get<std::string>(row.at("status"));
            const std::vector<std::string> reported =
                i + 1 < report.size() ? report[i + 1] : std::vector<std::string>(6);
            EXPECT_EQ(reported.at(3), source);
            EXPECT_EQ(reported.at(1), status);
            if (status == "Encrypted") {
                ++encrypted;
                run.ends.push_back(E);
                EXPECT_EQ(row.count("error"), 0u) << lines[i];
                EXPECT_EQ(reported.at(2), "");
                EXPECT_EQ(std::get<std::string>(row.at("output")), output);
                EXPECT_TRUE(fs::is_regular_file(output));
            } else {
                ++failed;
                run.ends.push_back(U);
                EXPECT_EQ(status, "Unencrypt");
                const std::string error =
                    row.count("error") == 1 ? std::get<std::string>(row.at("error")) : "";
                EXPECT_NE(error.find(source), std::string::npos) << "the reason names no file: " << error;
                EXPECT_EQ(reported.at(2), error) << "the report gives another reason";
                EXPECT_FALSE(fs::exists(fs::symlink_status(output))) << "a failed file left an output";
                EXPECT_NE(logs.find("EncryptFilesAll: " + source), std::string::npos)
                    << "the failure is not logged";
            }
        }
        if (!lines.empty()) {
            EXPECT_EQ(ParseFlatJson(lines.back()),
                      (JsonObject{{"ignored", 0}, {"encrypted", encrypted}, {"unencrypted", failed}}));
        }
        EXPECT_EQ(run.result.status, failed == 0 ? 0 : 1) << run.result.err;
        for (const auto& entry : fs::recursive_directory_iterator(Path("."))) {
            EXPECT_NE(entry.path().extension(), ".lvtmp") << "a partial output was left";
        }
        return run;
    }
};

TEST_P(ChangingSourcesTest, EveryFileEndsEncryptedOrFailedWithItsName) {
    if (GetParam().asAnotherUser && ::geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "root reads a file whatever its permissions, and setpriv, to run as another user, "
                        "is missing";
    }
    for (const int jobs : {1, 2, 4}) {
        const TRun run = EncryptChanged("jobs" + std::to_string(jobs), jobs);
        EXPECT_EQ(run.ends, GetParam().ends) << "with " << jobs << " jobs";
    }
    // What the outputs hold is what the sources hold once changed.
    const ProcessResult restored =
        Cli({"decrypt", "-q", "-o", Path("restored"), "--password-stdin", Path("jobs4/out")}, "pw");
    EXPECT_EQ(restored.status, 0) << restored.err;
    for (const auto& entry : fs::recursive_directory_iterator(Path("restored"))) {
        if (entry.is_regular_file()) {
            const std::string name = fs::relative(entry.path(), Path("restored")).string();
            EXPECT_EQ(ReadFile("restored/" + name), ReadFile("jobs4/src/" + name)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingSourcesTest, ::testing::ValuesIn(kSourceChanges),
                         [](const ::testing::TestParamInfo<TSourceChange>& c) { return c.param.name; });

struct TOutputChange {
    const char* name;
    // Puts something in the way of the output folder out/inner.
    std::function<void(const fs::path& out)> apply;
    // The file put in the way, below the test's folder.
    const char* blocker;
    // What the error says after the folder's name.
    const char* reason;
};

const TOutputChange kOutputChanges[] = {
    {"folder_is_a_file", [](const fs::path& out) { std::ofstream(out / "inner") << "in the way"; },
     "out/inner", "a file of that name is in the way"},
    {"parent_is_a_file",
     [](const fs::path& out) {
         fs::remove_all(out);
         std::ofstream(out) << "in the way";
     },
     "out", "Not a directory"},
};

class OutputFolderChangeTest : public CliTest, public ::testing::WithParamInterface<TOutputChange> {};

// The output folder is made once the password is known: something put in its way
// while the password is asked stops the run before any file is read, and the
// error names the folder and what is wrong with it.
TEST_P(OutputFolderChangeTest, StopsTheRunNamingTheFolder) {
    WriteFile("src/a.txt", "alpha");
    fs::create_directories(Path("out"));
    const std::string fifo = Path("password");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RunningCli cli({"--data-dir", DataDir(), "encrypt", "-o", Path("out/inner"), "-p", fifo, Path("src")},
                   "");
    const int password = OpenWhenRead(fifo);
    ASSERT_GE(password, 0) << "the program never read its password";
    GetParam().apply(Path("out"));
    const auto sources = SourcesBelow(Path("src"));
    EXPECT_EQ(::write(password, "pw", 2), 2);
    ::close(password);
    const ProcessResult result = cli.Wait(std::chrono::seconds(60));

    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("cannot create the output folder \"" + Path("out/inner") +
                              "/\": " + GetParam().reason),
              std::string::npos)
        << result.err;
    EXPECT_EQ(SourcesBelow(Path("src")), sources);
    EXPECT_EQ(ReadFile(GetParam().blocker), "in the way");
}

INSTANTIATE_TEST_SUITE_P(Changes, OutputFolderChangeTest, ::testing::ValuesIn(kOutputChanges),
                         [](const ::testing::TestParamInfo<TOutputChange>& c) { return c.param.name; });

}  // namespace
}  // namespace larkvault::test
