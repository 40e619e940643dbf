// The files a run starts from (settings, rules, password) and what the command
// line says when they are not what they should be.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "cli_fixture.h"
#include "core/config/ini_file.h"

namespace larkvault::test {
namespace {

// Fixture for runs whose settings, rule or password file is broken; every test starts with
// src/a.txt in place and a 60-second alarm running.
class SetupFilesTest : public CliTest {
protected:
    // The default action for SIGALRM ends the test process, so a run stuck opening a FIFO that
    // nobody writes fails after 60 seconds instead of hanging; TearDown turns the alarm off with
    // alarm(0).
    void SetUp() override {
        CliTest::SetUp();
        WriteFile("src/a.txt", "some text to encrypt");
        // A file that waits for a writer would hang the test; end it instead.
        ::alarm(60);
    }
    void TearDown() override { ::alarm(0); }

    // Builds "encrypt -o out", then the extra options, then --password-stdin and src/a.txt, and
    // feeds the password on standard input; the extra options therefore always come before the
    // source.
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

// Each entry makes, at the path it is given, something that is not a regular file: a folder, or a
// FIFO with no writer, which would block a reader that opens it.
const StandIn kStandIns[] = {
    {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
    {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
};

TEST_F(SetupFilesTest, SettingsFileThatIsNoRegularFileIsASetupError) {
    for (const StandIn& standIn : kStandIns) {
        const std::string settings = Path("data/Larkvault.ini");
        // The path is cleared first because the previous entry left its object there, and mkfifo
        // fails on a path that exists.
        std::filesystem::remove_all(settings);
        standIn.make(settings);
        const ProcessResult result = Encrypt({});
        // Status 2 marks a setup error, and the message names the settings path followed by ": "
        // and a reason.
        EXPECT_EQ(result.status, 2) << standIn.name;
        EXPECT_NE(result.err.find("error: Cannot read " + settings + ": "), std::string::npos) << result.err;
        // The run stops before it writes any output.
        EXPECT_FALSE(Exists("out/a.txt"));
    }
}

TEST_F(SetupFilesTest, UnreadableRuleFileStopsARunThatNamesARule) {
    for (const StandIn& standIn : kStandIns) {
        const std::string rules = Path("data/Rule.ini");
        std::filesystem::remove_all(rules);
        standIn.make(rules);

        // Naming a rule with -r makes the rule file necessary, so the same objects that break the
        // settings file also break this run.
        const ProcessResult named = Encrypt({"-r", "Text only"});
        EXPECT_EQ(named.status, 2) << standIn.name << ": " << named.err;
        EXPECT_NE(named.err.find("Cannot read " + rules), std::string::npos) << named.err;
        EXPECT_FALSE(Exists("out/a.txt"));

        // Without a rule the rule file is not needed.
        EXPECT_EQ(Encrypt({}).status, 0) << standIn.name;
        // out is cleared so the next entry checks for out/a.txt against an empty folder.
        std::filesystem::remove_all(Path("out"));

        // Listing the rules does not fail on the unreadable file; it warns that there are no
        // rules.
        const ProcessResult listed = Cli({"rules"});
        EXPECT_NE(listed.err.find("warning: no rules"), std::string::npos) << listed.err;
    }
}

TEST_F(SetupFilesTest, PasswordFileThatCannotBeReadSaysWhy) {
    // A folder given as the password file with -p; the expected message quotes the path and
    // appends the system's own reason text.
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
    // The limit applies after one trailing "\n" or "\r\n" is removed: 4096 'p' followed by "\r\n"
    // is accepted, while 4097 'p' is refused with or without a line break.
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
        // Each case runs twice, once reading a -p file with empty standard input and once with
        // --password-stdin, and both ways must give the same status.
        for (const bool fromFile : {false, true}) {
            // The file is written on both passes, but only the -p pass reads it.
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
            // Every refused length names the 4096-byte limit in its message.
            if (c.status != 0) {
                EXPECT_NE(result.err.find("holds more than 4096 bytes"), std::string::npos) << result.err;
            }
            // out is cleared so that no run finds an output left by the run before it.
            std::filesystem::remove_all(Path("out"));
        }
    }
}

TEST_F(SetupFilesTest, PasswordLongerThanTheKeyIsWarnedAboutOnce) {
    // seventeen holds 17 ASCII bytes; a 128-bit key takes 16 bytes and a 256-bit key 32, so the
    // password is one byte over in the first case and 33 bytes is one over in the fourth.
    const std::string seventeen = "0123456789abcdefX";
    // Each case gives the options, the password and whether the warning is expected; -q silences
    // it even though 17 bytes are over the 128-bit limit.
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
            // A second search starting just past the first match would find a repeated warning;
            // under UTF-8 the e-acute case counts 15 + 2 = 17 bytes and is warned once, while
            // under ASCII it counts 16.
            EXPECT_EQ(result.err.find("only its first", first + 1), std::string::npos)
                << "warned twice: " << result.err;
            EXPECT_NE(result.err.find("warning: the password has "), std::string::npos) << result.err;
        }
        std::filesystem::remove_all(Path("out"));
    }
}

// Cipher settings out of range are read as runs have always read them, so files
// encrypted under such a settings file by earlier versions come back.
TEST_F(SetupFilesTest, CipherSettingsOutOfRangeAreWarnedAboutAndReadByTheRunsTable) {
    // Each value lies outside its range (KeyBit 0 to 2, Mode, KeyEncoding and PaddingMode 0 to 1);
    // the warnings expected below give the reading that runs use for each one.
    const std::string odd = "[AESOption]\nKeyBit=7\nMode=5\nKeyEncoding=4\nPaddingMode=9\n";
    WriteSettings(odd);
    const ProcessResult result = Encrypt({});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string settings = Path("data/Larkvault.ini");
    // Each warning names the section and key, the value, the settings path, the valid range and
    // the reading used.
    for (const std::string& warning : {
             "[AESOption] KeyBit=7 in " + settings + " is out of range (0 to 2); runs read it as 128 bit",
             "[AESOption] Mode=5 in " + settings + " is out of range (0 to 1); runs read it as ECB",
             "[AESOption] KeyEncoding=4 in " + settings + " is out of range (0 to 1); runs read it as UTF-8",
             "[AESOption] PaddingMode=9 in " + settings +
                 " is out of range (0 to 1); runs read it as ZeroPadding",
         }) {
        EXPECT_NE(result.err.find("warning: " + warning), std::string::npos) << result.err;
    }

    // The same bytes as a run told 128 bit, ECB, UTF-8 and zero padding outright.
    WriteSettings("");
    const std::vector<std::string> table{"--key-bits", "128",         "--mode",           "ecb",
                                         "--padding",  "zero",        "--key-encoding",   "utf8",
                                         "-o",         Path("table"), "--password-stdin", Path("src/a.txt")};
    std::vector<std::string> encryptByTable{"encrypt"};
    encryptByTable.insert(encryptByTable.end(), table.begin(), table.end());
    ASSERT_EQ(Cli(encryptByTable, "pw").status, 0);
    // Byte-identical output shows that the out-of-range values were read as 128 bit, ECB, UTF-8
    // and zero padding.
    EXPECT_EQ(ReadFile("out/a.txt"), ReadFile("table/a.txt"));
    // This rules out a run that only copied the text unchanged.
    EXPECT_NE(ReadFile("out/a.txt"), "some text to encrypt");

    // And it decrypts under the same settings file.
    WriteSettings(odd);
    const ProcessResult decrypted =
        Cli({"decrypt", "-o", Path("dec"), "--password-stdin", Path("out/a.txt")}, "pw");
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(ReadFile("dec/a.txt"), "some text to encrypt");
}

// A password an older version left in the settings file, in any letter case or
// section of that name, is warned about once, and the file is left to the window.
TEST_F(SetupFilesTest, PasswordLeftInTheSettingsFileIsWarnedAboutOnceAndLeftAlone) {
    // The expected warning names the settings path and tells the user how to move the password out
    // of the file.
    const std::string warning = "warning: " + Path("data/Larkvault.ini") +
                                " holds a password in plain text (Password in [Configure]); start the window "
                                "(larkvault) once to move it";
    // Each case pairs a settings text with the line that must still be there after the run, or
    // with null where no warning may appear.
    const struct {
        const char* Name;
        const char* Settings;
        // The line that stays, or null where nothing is warned about.
        const char* Kept;
    } cases[] = {
        {"first section", "[Configure]\nPassword=old secret\n", "Password=old secret"},
        {"another letter case", "[Configure]\nRuleIndex=0\npassWORD=old secret\n", "passWORD=old secret"},
        {"a second section of that name", "[Configure]\nRuleIndex=0\n[CONFIGURE]\nPassword=old secret\n",
         "Password=old secret"},
        {"an empty value", "[Configure]\nPassword=\n", "Password=\n"},
        {"another section's key", "[Configure]\nRuleIndex=0\n[Other]\nPassword=old secret\n", nullptr},
        {"none", "[Configure]\nRuleIndex=0\n", nullptr},
    };
    for (const auto& c : cases) {
        WriteSettings(c.Settings);
        const ProcessResult result = Encrypt({});
        EXPECT_EQ(result.status, 0) << c.Name << ": " << result.err;
        const std::size_t first = result.err.find(warning);
        // A warning is expected for a Password key in any [Configure] section, in any letter case
        // and even with an empty value, but not for a Password key under [Other].
        EXPECT_EQ(first != std::string::npos, c.Kept != nullptr) << c.Name << ": " << result.err;
        if (c.Kept != nullptr) {
            EXPECT_EQ(result.err.find(warning, first + 1), std::string::npos) << c.Name << ": twice";
            // The settings file still holds the line, so the run neither rewrote it nor removed
            // the password.
            EXPECT_NE(ReadFile("data/Larkvault.ini").find(c.Kept), std::string::npos) << c.Name;
        }
        // The password value never appears on standard error, whether or not a warning was given.
        EXPECT_EQ(result.err.find("old secret"), std::string::npos) << c.Name;
    }
}

TEST_F(SetupFilesTest, SuffixThatClimbsOutOfTheOutputFolderIsRefused) {
    // A suffix containing "/" and ".." that would lead the output out of the source's folder.
    WriteSettings("[Configure]\nEncSuffix=/../../escaped\n");
    const ProcessResult result = Cli({"encrypt", "--beside", "--password-stdin", Path("src/a.txt")}, "pw");
    // The run still succeeds; the bad suffix only produces a warning.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("warning: [Configure] EncSuffix=/../../escaped in " +
                              Path("data/Larkvault.ini") + " holds \"/\" or a NUL byte"),
              std::string::npos)
        << result.err;
    // The output stands beside its source under the default suffix, and nowhere else.
    std::vector<std::string> files;
    // Walks the whole scratch folder except data/, where the settings live, to catch an output
    // written anywhere else.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(""))) {
        const std::string relative = std::filesystem::relative(entry.path(), Path("")).string();
        if (entry.is_regular_file() && !relative.starts_with("data/")) {
            files.push_back(relative);
        }
    }
    std::sort(files.begin(), files.end());
    // Only the source and a_encpt.txt beside it, made under the default suffix.
    EXPECT_EQ(files, (std::vector<std::string>{"src/a.txt", "src/a_encpt.txt"}));
    // Also checks the folder above the scratch folder, which the walk above does not reach.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Path("src")).parent_path().parent_path() /
                                         "escaped.txt"));
}

TEST_F(SetupFilesTest, EmptyDataFolderNameIsAUsageError) {
    // An empty --data-dir value is refused as a usage error with status 2, even for the rules
    // command.
    const ProcessResult result = RunCli({"--data-dir", "", "rules"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--data-dir needs a folder name"), std::string::npos) << result.err;
}

TEST_F(SetupFilesTest, FirstRunsAtTheSameTimeLoseNoSetting) {
    constexpr int kRuns = 12;
    const std::string dataDir = Path("fresh");
    std::vector<std::unique_ptr<RunningCli>> runs;
    // All 12 processes are started before any of them is waited on, so they create the fresh data
    // folder and its settings file at the same time.
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(
            std::make_unique<RunningCli>(std::vector<std::string>{"--data-dir", dataDir, "password"}, ""));
    }
    for (const auto& run : runs) {
        EXPECT_EQ(run->Wait().status, 0);
    }
    const TIniDocument settings = TIniFile(dataDir + "/Larkvault.ini").Load();
    // After every run has ended, the file must hold these four sections in this order, together
    // with each key listed below.
    EXPECT_EQ(settings.ReadSections(),
              (std::vector<std::string>{"Configure", "AESOption", "LiveUpdate", "Hyperlink"}));
    const struct {
        const char* section;
        const char* ident;
    } keys[] = {{"Configure", "RememberPsw"}, {"Configure", "CustomPath"},    {"AESOption", "KeyBit"},
                {"AESOption", "PaddingMode"}, {"LiveUpdate", "OnStartCheck"}, {"LiveUpdate", "InfoFileURL"},
                {"Hyperlink", "OnlineHelp"}};
    for (const auto& key : keys) {
        // "<missing>" comes back only when the key is absent.
        EXPECT_NE(settings.ReadString(key.section, key.ident, "<missing>"), "<missing>") << key.ident;
    }
}

TEST_F(SetupFilesTest, NoCoreFileIsWrittenWhileTheProgramRuns) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &limit), 0);
    // With a hard limit of 0 the soft limit cannot be raised, so there is nothing left to test.
    if (limit.rlim_max == 0) {
        GTEST_SKIP() << "core files are off for this test already";
    }
    // The program inherits core files on; it must turn them off itself.
    limit.rlim_cur = limit.rlim_max;
    // Raising the soft limit to the hard one gives the child a nonzero core limit to inherit, so a
    // 0 in its limits can only come from the program itself.
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &limit), 0);

    // A pipe as the password file holds the program at its password until the test writes it.
    const std::string pipe = Path("pw-pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The program is given the FIFO with -p and blocks while it opens the FIFO or reads the
    // password from it.
    RunningCli run({"--data-dir", DataDir(), "encrypt", "-o", Path("out"), "-p", pipe, Path("src/a.txt")},
                   "");
    const int writer = ::open(pipe.c_str(), O_WRONLY);  // returns once the program opened the pipe
    ASSERT_GE(writer, 0);
    // The program's limits are read from /proc while it still waits for its password; the last
    // line starting "Max core file size" is kept.
    std::ifstream limits("/proc/" + std::to_string(run.Pid()) + "/limits");
    std::string line;
    std::string coreLine;
    while (std::getline(limits, line)) {
        if (line.starts_with("Max core file size")) {
            coreLine = line;
        }
    }
    // Writing the password with a line break and closing the writer lets the run go on to finish.
    ASSERT_EQ(::write(writer, "pw\n", 3), 3);
    ::close(writer);
    EXPECT_EQ(run.Wait().status, 0);
    // The core line must show a 0 and no "unlimited".
    EXPECT_NE(coreLine.find(" 0 "), std::string::npos) << coreLine;
    EXPECT_EQ(coreLine.find("unlimited"), std::string::npos) << coreLine;
}

}  // namespace
}  // namespace larkvault::test
