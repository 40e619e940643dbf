// Encrypt and decrypt runs end to end: outputs come back to the sources, the
// sources stay as they were, the output policies, settings overrides that never
// reach the settings file, dry runs that write nothing, and Ctrl+C.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <random>
#include <thread>

#include "cli_fixture.h"
#include "large_file.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    if (!bytes.empty()) {
        bytes.back() = 'z';  // zero padding cannot tell trailing zero bytes from padding
    }
    return bytes;
}

class BatchRunTest : public CliTest {
protected:
    // A tree with hidden files and sizes around the block and head sizes.
    void WriteTree(bool withShortFiles) {
        WriteFile("src/a16.bin", RandomBytes(16, 1));
        WriteFile("src/b17.bin", RandomBytes(17, 2));
        WriteFile("src/sub/c33.txt", RandomBytes(33, 3));
        WriteFile("src/sub/.hidden/d70000.bin", RandomBytes(70000, 4));
        WriteFile("src/e.tar.gz", RandomBytes(200003, 5));
        if (withShortFiles) {
            WriteFile("src/empty", "");
            WriteFile("src/sub/f15", RandomBytes(15, 6));
        }
    }
};

struct CipherCase {
    const char* name;
    std::vector<std::string> options;
    bool shortFilesToo;
};

const CipherCase kCipherCases[] = {
    {"settings_defaults", {}, true},
    {"aes256_cbc", {"--key-bits", "256"}, true},
    {"aes192_ecb", {"--key-bits", "192", "--mode", "ecb"}, true},
    {"ascii_key", {"--key-encoding", "ascii"}, true},
    {"zero_padding", {"--padding", "zero"}, true},
    {"three_jobs", {"--jobs", "3"}, true},
    {"fast_pkcs7", {"--method", "fast"}, false},
    {"fast_zero_padding", {"--method", "fast", "--padding", "zero", "--mode", "ecb"}, false},
    {"rule_with_type_list", {"-r", "Text only"}, true},
};

class CipherRoundTripTest : public BatchRunTest, public ::testing::WithParamInterface<CipherCase> {};

TEST_P(CipherRoundTripTest, OutputsDecryptBackToTheSources) {
    const CipherCase& c = GetParam();
    WriteTree(c.shortFilesToo);
    const TreeSnapshot sources = Snapshot("src");
    const std::string password = "päss wörd";

    std::vector<std::string> encrypt{"encrypt", "-q", "-o", Path("enc"), "--password-stdin"};
    encrypt.insert(encrypt.end(), c.options.begin(), c.options.end());
    encrypt.push_back(Path("src"));
    const ProcessResult encrypted = Cli(encrypt, password);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, "") << "-q prints errors only";
    EXPECT_TRUE(ReadFile("enc/sub/c33.txt") != ReadFile("src/sub/c33.txt")) << "c33.txt was not encrypted";

    std::vector<std::string> decrypt{"decrypt", "-q", "-o", Path("dec"), "--password-stdin"};
    decrypt.insert(decrypt.end(), c.options.begin(), c.options.end());
    decrypt.push_back(Path("enc"));
    const ProcessResult decrypted = Cli(decrypt, password);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;

    EXPECT_TRUE(Snapshot("src") == sources) << "sources are only read and keep their times";
    for (const auto& [relative, facts] : sources) {
        if (fs::is_regular_file(Path("src/" + relative))) {
            EXPECT_TRUE(ReadFile("dec/" + relative) == ReadFile("src/" + relative)) << relative << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, CipherRoundTripTest, ::testing::ValuesIn(kCipherCases),
                         [](const ::testing::TestParamInfo<CipherCase>& testCase) {
                             return testCase.param.name;
                         });

TEST_F(BatchRunTest, OverridesApplyToTheRunButNeverReachTheSettingsFile) {
    WriteFile("a.txt", "override me now");
    ASSERT_EQ(Cli({"rules"}).status, 0);  // creates the settings file
    const std::string settingsBefore = ReadFile("data/Larkvault.ini");
    const std::vector<std::string> overrides{"--key-bits", "256", "--mode", "ecb", "--key-encoding", "ascii"};

    std::vector<std::string> encrypt{"encrypt", "-o", Path("enc"), "--password-stdin", Path("a.txt")};
    encrypt.insert(encrypt.end(), overrides.begin(), overrides.end());
    ASSERT_EQ(Cli(encrypt, "pw").status, 0);
    EXPECT_EQ(ReadFile("data/Larkvault.ini"), settingsBefore);

    const ProcessResult withDefaults =
        Cli({"decrypt", "-o", Path("dec-defaults"), "--password-stdin", Path("enc/a.txt")}, "pw");
    // 15 bytes of content: no random pad byte, so the wrong settings are seen in every run.
    EXPECT_EQ(withDefaults.status, 1) << "the file was not encrypted under the settings' defaults";
    std::vector<std::string> decrypt{"decrypt", "-o", Path("dec"), "--password-stdin", Path("enc/a.txt")};
    decrypt.insert(decrypt.end(), overrides.begin(), overrides.end());
    ASSERT_EQ(Cli(decrypt, "pw").status, 0);
    EXPECT_EQ(ReadFile("dec/a.txt"), "override me now");
}

TEST_F(BatchRunTest, DryRunShowsEveryOutputAndWritesNothing) {
    WriteTree(true);
    ASSERT_EQ(Cli({"rules"}).status, 0);  // the data folder exists before the snapshot
    const TreeSnapshot before = Snapshot("");
    const std::string logsBefore = Logs();

    const ProcessResult result =
        Cli({"encrypt", "--dry-run", "-r", "Text only", "-o", Path("out"), Path("src")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(Path("src/sub/c33.txt") + " -> " + Path("out/sub/c33.txt")), std::string::npos)
        << result.out;
    EXPECT_EQ(Lines(result.out).size(), 8u) << "seven files and the closing line:\n" << result.out;

    const ProcessResult json =
        Cli({"decrypt", "--dry-run", "--json", "--beside", Path("src/a16.bin"), Path("src/sub")});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(Lines(json.out).size(), 4u) << json.out;

    TreeSnapshot after = Snapshot("");
    TreeSnapshot expected = before;
    for (TreeSnapshot* tree : {&after, &expected}) {
        std::erase_if(*tree, [](const auto& entry) { return entry.first.rfind("data/logs", 0) == 0; });
    }
    EXPECT_TRUE(after == expected) << "a dry run creates, changes and removes nothing";
    const std::string newLogLines = Logs().substr(logsBefore.size());
    EXPECT_EQ(newLogLines.find("done"), std::string::npos) << newLogLines;
    EXPECT_EQ(newLogLines.find(": start"), std::string::npos) << newLogLines;
}

TEST_F(BatchRunTest, BesideSourcesPutsEveryOutputInItsOwnFolder) {
    WriteFile("x/a.txt", "first folder");
    WriteFile("x/sub/b.txt", "below the first folder");
    WriteFile("y/c.txt", "a single file elsewhere");
    const ProcessResult result =
        Cli({"encrypt", "--beside", "--password-stdin", Path("x"), Path("y/c.txt")}, "pw");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Exists("x/a_encpt.txt"));
    EXPECT_TRUE(Exists("x/sub/b_encpt.txt"));
    EXPECT_TRUE(Exists("y/c_encpt.txt"));
    EXPECT_EQ(ReadFile("x/a.txt"), "first folder");

    // The settings' policy 1 is the same as --beside.
    WriteSettings("[Configure]\nOutputIndex=1\n");
    const ProcessResult back = Cli({"decrypt", "--password-stdin", Path("x/sub/b_encpt.txt")}, "pw");
    ASSERT_EQ(back.status, 0) << back.err;
    std::vector<std::string> decrypted;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path("x/sub"))) {
        const std::string name = entry.path().filename().string();
        if (name != "b.txt" && name != "b_encpt.txt") {
            decrypted.push_back(name);
        }
    }
    ASSERT_EQ(decrypted.size(), 1u);
    EXPECT_EQ(ReadFile("x/sub/" + decrypted[0]), "below the first folder");
}

TEST_F(BatchRunTest, SettingsCustomPathIsTheOutputFolderWithoutOptions) {
    WriteFile("src/sub/a.txt", "to the custom folder");
    WriteSettings("[Configure]\nOutputIndex=2\nCustomPath=" + Path("custom") + "\n");
    const ProcessResult result = Cli({"encrypt", "--password-stdin", Path("src")}, "pw");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Exists("custom/sub/a.txt"));
}

// Settings that settle no output folder: a usage error that says which setting,
// with the run's warning in the log and nothing written.
TEST_F(BatchRunTest, SettingsWithoutAnOutputFolderAreRefused) {
    WriteFile("src/a.txt", "text");
    const struct {
        const char* settings;
        const char* message;
    } cases[] = {
        {"[Configure]\nOutputIndex=0\n", "the settings ask for one before each run"},
        {"[Configure]\nOutputIndex=2\nCustomPath=\n", "CustomPath is empty"},
        // A policy out of range is warned about and the default (ask) is used.
        {"[Configure]\nOutputIndex=5\n", "is out of range (0 to 2); 0 is used instead"},
    };
    for (const auto& c : cases) {
        WriteSettings(c.settings);
        const std::size_t logged = Logs().size();
        const ProcessResult result = Cli({"decrypt", "--password-stdin", Path("src")}, "pw");
        EXPECT_EQ(result.status, 2) << c.settings;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(Logs().substr(logged).find("Decrypt: no destination path, operation cancelled"),
                  std::string::npos)
            << c.settings;
        EXPECT_EQ(std::distance(fs::directory_iterator(Path("src")), fs::directory_iterator()), 1)
            << "nothing but the source";
    }
}

// A wrong password stops a run under a rule with a type list; the error names the
// file and says what is wrong, and no output of that file is left.
TEST_F(BatchRunTest, AWrongPasswordStopsAListRunNamingTheFile) {
    WriteFile("src/a.txt", "thirty-one bytes of plain text.");
    ASSERT_EQ(
        Cli({"encrypt", "-r", "Text only", "-o", Path("sealed"), "--password-stdin", Path("src")}, "right")
            .status,
        0);
    const ProcessResult result =
        Cli({"decrypt", "-r", "Text only", "-o", Path("back"), "--password-stdin", Path("sealed")}, "wrong");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(Path("sealed/a.txt") + ": Wrong password or cipher settings"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(Exists("back/a.txt"));
}

// A link inside the output folder fails the rows that would pass it, with a
// clear error; nothing lands where it points. The output folder itself may be a link.
TEST_F(BatchRunTest, NoOutputLeavesTheOutputFolderThroughALink) {
    WriteFile("src/sub/a.txt", "private plaintext");
    WriteFile("src/b.txt", "another file");
    fs::create_directories(Path("out"));
    fs::create_directories(Path("elsewhere"));
    fs::create_directory_symlink("../elsewhere", Path("out/sub"));
    fs::create_directory_symlink("out", Path("out-link"));

    const ProcessResult result =
        Cli({"encrypt", "-o", Path("out-link"), "--password-stdin", Path("src")}, "pw");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(Path("out-link/sub/a.txt")), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("symbolic link"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(Path("elsewhere")));
    EXPECT_TRUE(Exists("out/b.txt")) << "the other rows are done";
}

// True once the process holds a file open inside folder: the output it writes,
// which may have no name yet.
bool WritesInto(int pid, const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& fd :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().rfind(folder + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

struct StopCase {
    const char* name;
    std::vector<std::string> options;  // the kind of row: whole, Fast or copied
    std::vector<int> signals;          // sent one after the other
    bool graceful;                     // the run ends itself and says why
};

const StopCase kStopCases[] = {
    {"whole_ctrl_c", {}, {SIGINT}, true},
    {"fast_sigterm", {"--method", "fast"}, {SIGTERM}, true},
    {"copy_sighup", {"-r", "Text only"}, {SIGHUP}, true},
    {"copy_ctrl_c", {"-r", "Text only"}, {SIGINT}, true},
    {"fast_ctrl_c_twice", {"--method", "fast"}, {SIGINT, SIGINT}, false},
    {"whole_sigkill", {}, {SIGKILL}, false},
    {"copy_sigkill", {"-r", "Text only"}, {SIGKILL}, false},
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StopTest : public BatchRunTest, public ::testing::WithParamInterface<StopCase> {};

// Stopped mid-file in any kind of row, and even killed, a run leaves nothing in
// its output folder: neither the unfinished output nor a temporary file.
TEST_P(StopTest, AStoppedOrKilledRunLeavesNoOutput) {
    const StopCase& c = GetParam();
    larkvault::test::MakeLargeFile(Path("big.bin"), std::uintmax_t{1} << 30);
    std::vector<std::string> arguments{"--data-dir", DataDir(),   "encrypt",
                                       "-o",         Path("out"), "--password-stdin"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(Path("big.bin"));
    RunningCli run(arguments, "pw");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writing = WritesInto(run.Pid(), Path("out"));
    }
    ASSERT_TRUE(writing) << "the run never started writing";
    for (const int signalNumber : c.signals) {
        run.Signal(signalNumber);
    }
    // Much less than the whole file takes: a stop must come within a step.
    const ProcessResult result = run.Wait(std::chrono::seconds(20));
    ASSERT_FALSE(result.killedAtDeadline) << "the run did not stop";
    if (c.graceful) {
        EXPECT_EQ(result.status, 1) << result.err << result.out;
        EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
        EXPECT_NE(Logs().find("Encrypt: done"), std::string::npos);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Path("out"))) {
        ADD_FAILURE() << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& testCase) {
                             return testCase.param.name;
                         });

}  // namespace
}  // namespace larkvault::test
