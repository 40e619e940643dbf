// The files a run starts from (settings, rules, password) and what the command
// line says when they are not what they should be.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "cli_fixture.h"
#include "core/config/ini_file.h"

namespace larkvault::test {
namespace {

class SetupFilesTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFile("src/a.txt", "some text to encrypt");
        // A file that waits for a writer would hang the test; end it instead.
        ::alarm(60);
    }
    void TearDown() override { ::alarm(0); }

    ProcessResult Encrypt(std::vector<std::string> extra, const std::string& password = "pw") const {
        std::vector<std::string> arguments{"encrypt", "-o", Path("out")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"--password-stdin", Path("src/a.txt")});
        return Cli(arguments, password);
    }
};

// What takes the place of a file: a folder, or a pipe that nobody writes.
struct StandIn {
    const char* name;
    std::function<void(const std::string&)> make;
};

const StandIn kStandIns[] = {
    {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
    {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
};

TEST_F(SetupFilesTest, SettingsFileThatIsNoRegularFileIsASetupError) {
    for (const StandIn& standIn : kStandIns) {
        const std::string settings = Path("data/Larkvault.ini");
        std::filesystem::remove_all(settings);
        standIn.make(settings);
        const ProcessResult result = Encrypt({});
        EXPECT_EQ(result.status, 2) << standIn.name;
        EXPECT_NE(result.err.find("error: Cannot read " + settings + ": "), std::string::npos) << result.err;
        EXPECT_FALSE(Exists("out/a.txt"));
    }
}

TEST_F(SetupFilesTest, UnreadableRuleFileStopsARunThatNamesARule) {
    for (const StandIn& standIn : kStandIns) {
        const std::string rules = Path("data/Rule.ini");
        std::filesystem::remove_all(rules);
        standIn.make(rules);

        const ProcessResult named = Encrypt({"-r", "Text only"});
        EXPECT_EQ(named.status, 2) << standIn.name << ": " << named.err;
        EXPECT_NE(named.err.find("Cannot read " + rules), std::string::npos) << named.err;
        EXPECT_FALSE(Exists("out/a.txt"));

        // Without a rule the rule file is not needed.
        EXPECT_EQ(Encrypt({}).status, 0) << standIn.name;
        std::filesystem::remove_all(Path("out"));

        const ProcessResult listed = Cli({"rules"});
        EXPECT_NE(listed.err.find("warning: no rules"), std::string::npos) << listed.err;
    }
}

TEST_F(SetupFilesTest, PasswordFileThatCannotBeReadSaysWhy) {
    std::filesystem::create_directories(Path("pw-folder"));
    const ProcessResult result =
        Cli({"encrypt", "-o", Path("out"), "-p", Path("pw-folder"), Path("src/a.txt")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(
        result.err.find("error: cannot read the password file \"" + Path("pw-folder") + "\": Is a directory"),
        std::string::npos)
        << result.err;
}

TEST_F(SetupFilesTest, PasswordIsAtMost4096Bytes) {
    const std::string longest(4096, 'p');
    const struct {
        const char* name;
        std::string content;
        int status;
    } cases[] = {
        {"longest", longest, 0},
        {"longest with a line break", longest + "\n", 0},
        {"longest with a Windows line break", longest + "\r\n", 0},
        {"one byte more", longest + "p", 2},
        {"one byte more with a line break", longest + "p\n", 2},
        {"far more", std::string(1 << 20, 'p'), 2},
    };
    for (const auto& c : cases) {
        for (const bool fromFile : {false, true}) {
            WriteFile("pw", c.content);
            std::vector<std::string> arguments{"encrypt", "-q", "-o", Path("out")};
            if (fromFile) {
                arguments.insert(arguments.end(), {"-p", Path("pw")});
            } else {
                arguments.push_back("--password-stdin");
            }
            arguments.push_back(Path("src/a.txt"));
            const ProcessResult result = Cli(arguments, fromFile ? "" : c.content);
            EXPECT_EQ(result.status, c.status) << c.name << (fromFile ? " in a file" : " on standard input");
            if (c.status != 0) {
                EXPECT_NE(result.err.find("holds more than 4096 bytes"), std::string::npos) << result.err;
            }
            std::filesystem::remove_all(Path("out"));
        }
    }
}

TEST_F(SetupFilesTest, PasswordLongerThanTheKeyIsWarnedAboutOnce) {
    const std::string seventeen = "0123456789abcdefX";
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string password;
        bool warned;
    } cases[] = {
        {"17 bytes under a 128-bit key", {}, seventeen, true},
        {"16 bytes under a 128-bit key", {}, seventeen.substr(0, 16), false},
        {"17 bytes under a 256-bit key", {"--key-bits", "256"}, seventeen, false},
        {"33 bytes under a 256-bit key", {"--key-bits", "256"}, seventeen + seventeen.substr(0, 16), true},
        // Under ASCII a character outside it is one byte, under UTF-8 two.
        {"15 letters and an e-acute in UTF-8", {}, "0123456789abcde\xC3\xA9", true},
        {"15 letters and an e-acute in ASCII", {"--key-encoding", "ascii"}, "0123456789abcde\xC3\xA9", false},
        {"quiet", {"-q"}, seventeen, false},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Encrypt(c.options, c.password);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        const auto first = result.err.find("only its first");
        EXPECT_EQ(first != std::string::npos, c.warned) << c.name << ": " << result.err;
        if (c.warned) {
            EXPECT_EQ(result.err.find("only its first", first + 1), std::string::npos)
                << "warned twice: " << result.err;
            EXPECT_NE(result.err.find("warning: the password has "), std::string::npos) << result.err;
        }
        std::filesystem::remove_all(Path("out"));
    }
}

TEST_F(SetupFilesTest, SettingOutOfRangeIsWarnedAboutAndTheDefaultUsed) {
    WriteSettings("[AESOption]\nKeyBit=7\n");
    const ProcessResult result = Encrypt({});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("warning: [AESOption] KeyBit=7 in " + Path("data/Larkvault.ini") +
                              " is out of range (0 to 2); 0 is used instead"),
              std::string::npos)
        << result.err;
    // The file was encrypted under a 128-bit key: it decrypts with --key-bits 128.
    const ProcessResult decrypted =
        Cli({"decrypt", "--key-bits", "128", "-o", Path("dec"), "--password-stdin", Path("out/a.txt")}, "pw");
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(ReadFile("dec/a.txt"), "some text to encrypt");
}

TEST_F(SetupFilesTest, EmptyDataFolderNameIsAUsageError) {
    const ProcessResult result = RunCli({"--data-dir", "", "rules"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--data-dir needs a folder name"), std::string::npos) << result.err;
}

TEST_F(SetupFilesTest, FirstRunsAtTheSameTimeLoseNoSetting) {
    constexpr int kRuns = 12;
    const std::string dataDir = Path("fresh");
    std::vector<std::unique_ptr<RunningCli>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(
            std::make_unique<RunningCli>(std::vector<std::string>{"--data-dir", dataDir, "password"}, ""));
    }
    for (const auto& run : runs) {
        EXPECT_EQ(run->Wait().status, 0);
    }
    const TIniDocument settings = TIniFile(dataDir + "/Larkvault.ini").Load();
    EXPECT_EQ(settings.ReadSections(),
              (std::vector<std::string>{"Configure", "AESOption", "LiveUpdate", "Hyperlink"}));
    const struct {
        const char* section;
        const char* ident;
    } keys[] = {{"Configure", "RememberPsw"}, {"Configure", "CustomPath"},    {"AESOption", "KeyBit"},
                {"AESOption", "PaddingMode"}, {"LiveUpdate", "OnStartCheck"}, {"LiveUpdate", "InfoFileURL"},
                {"Hyperlink", "OnlineHelp"}};
    for (const auto& key : keys) {
        EXPECT_NE(settings.ReadString(key.section, key.ident, "<missing>"), "<missing>") << key.ident;
    }
}

TEST_F(SetupFilesTest, NoCoreFileIsWrittenWhileTheProgramRuns) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &limit), 0);
    if (limit.rlim_max == 0) {
        GTEST_SKIP() << "core files are off for this test already";
    }
    // The program inherits core files on; it must turn them off itself.
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &limit), 0);

    // A pipe as the password file holds the program at its password until the test writes it.
    const std::string pipe = Path("pw-pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    RunningCli run({"--data-dir", DataDir(), "encrypt", "-o", Path("out"), "-p", pipe, Path("src/a.txt")},
                   "");
    const int writer = ::open(pipe.c_str(), O_WRONLY);  // returns once the program opened the pipe
    ASSERT_GE(writer, 0);
    std::ifstream limits("/proc/" + std::to_string(run.Pid()) + "/limits");
    std::string line;
    std::string coreLine;
    while (std::getline(limits, line)) {
        if (line.starts_with("Max core file size")) {
            coreLine = line;
        }
    }
    ASSERT_EQ(::write(writer, "pw\n", 3), 3);
    ::close(writer);
    EXPECT_EQ(run.Wait().status, 0);
    EXPECT_NE(coreLine.find(" 0 "), std::string::npos) << coreLine;
    EXPECT_EQ(coreLine.find("unlimited"), std::string::npos) << coreLine;
}

}  // namespace
}  // namespace larkvault::test
