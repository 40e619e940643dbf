// larkvault-cli never writes the password anywhere but where it was asked for:
// not in the data folder, its logs, the temporary folder, the output folders or
// a report, nor on standard output, standard error or the terminal, whichever
// way the password came and however the run ended.

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "cli_fixture.h"
#include "large_file.h"
#include "secret_forms.h"
#include "terminal_run.h"

namespace larkvault::test {
namespace {

namespace fs = std::filesystem;
using larkvault::test::FormsIn;
using larkvault::test::LeaksBelow;
using larkvault::test::SecretForms;
using larkvault::test::TSecretForm;

// Each run in a folder whose every file is searched: the data folder, the output
// folders, a report, and the folder TMPDIR names for the run.
class SecretLeakTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (const char* previous = std::getenv("TMPDIR")) {
            m_previousTmp = previous;
        }
        fs::create_directories(Path("tmp"));
        ::setenv("TMPDIR", Path("tmp").c_str(), 1);
        WriteFile("src/a.txt", "the first source file, long enough for two blocks of the cipher");
        WriteFile("src/b.doc", std::string(300, 'b'));
        WriteFile("src/sub/c.bin", "c");
        // Too short for Fast, which stops a batch of a list rule.
        WriteFile("src/tiny.txt", "tiny");
    }
    void TearDown() override {
        if (m_previousTmp) {
            ::setenv("TMPDIR", m_previousTmp->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    // Every file below the test's folder but the password file and the given ones.
    std::vector<std::string> FileLeaks(const std::vector<TSecretForm>& forms,
                                       const std::vector<fs::path>& skip = {}) const {
        std::vector<fs::path> skipped(skip);
        skipped.emplace_back(Path("pw-file"));
        return LeaksBelow(Path(""), forms, skipped);
    }

    // The arguments with the placeholders {src}, {out}, {enc}, {report}, {pw-file}
    // and {nowhere} (a report in a folder that does not exist) made paths.
    std::vector<std::string> Expand(std::vector<std::string> arguments) const {
        const std::map<std::string, std::string> places{
            {"{src}", "src"},       {"{out}", "out"},         {"{enc}", "enc"},
            {"{report}", "report"}, {"{pw-file}", "pw-file"}, {"{nowhere}", "no/such/folder/report.csv"}};
        for (std::string& argument : arguments) {
            if (const auto place = places.find(argument); place != places.end()) {
                argument = Path(place->second);
            }
        }
        return arguments;
    }

private:
    std::optional<std::string> m_previousTmp;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + '\n';
    }
    return text;
}

struct Secret {
    std::string password;
    std::vector<TSecretForm> Forms() const { return SecretForms(password); }
};

TEST_F(SecretLeakTest, TheSearchFindsEveryFormInsideOtherText) {
    const Secret secret{"Grüße-aus-Köln-🔑-2026"};
    const std::vector<TSecretForm> forms = secret.Forms();
    // Each form stands somewhere in a file among other bytes, base64 at every alignment.
    for (std::size_t lead = 0; lead < 3; ++lead) {
        const std::string padding(lead, 'x');
        WriteFile("data/logs/probe.log",
                  "line: " + larkvault::test::Base64(padding + secret.password + "-tail") + "\n");
        EXPECT_FALSE(FileLeaks(forms).empty()) << "base64 after " << lead << " byte(s)";
    }
    for (const std::string& text : {"key=" + larkvault::test::Hex(secret.password.substr(0, 16), true) + ";",
                                    "x" + larkvault::test::Utf16Le(secret.password) + "y",
                                    "[" + larkvault::test::AsciiKeyText(secret.password) + "]"}) {
        WriteFile("data/logs/probe.log", text);
        EXPECT_FALSE(FileLeaks(forms).empty()) << text;
    }
    fs::remove(Path("data/logs/probe.log"));
    EXPECT_TRUE(FileLeaks(forms).empty());
}

enum class From { File, Stdin };

struct RunCase {
    const char* name;
    Secret secret;
    From from;
    std::vector<std::string> arguments;
    int status;
    // Encrypted beforehand into {enc} (pkcs7 padding) under this password, when set.
    std::string encryptedUnder;
};

const RunCase kRunCases[] = {
    {"encrypt_from_file",
     {"Żółw-Straße-ÆØÅ-Ω-77"},
     From::File,
     {"encrypt", "-o", "{out}", "-p", "{pw-file}", "{src}"},
     0,
     {}},
    {"encrypt_from_stdin_as_json",
     {"Ünïcødé-Jsøn-Pässwörd-9"},
     From::Stdin,
     {"encrypt", "--json", "--mode", "ecb", "--key-bits", "256", "-o", "{out}", "--password-stdin", "{src}"},
     0,
     {}},
    {"encrypt_quietly_with_a_report",
     {"Quiet-Ørsted-Ħeat-Σ-31"},
     From::Stdin,
     {"encrypt", "-q", "--report", "{report}", "-o", "{out}", "--password-stdin", "{src}"},
     0,
     {}},
    {"encrypt_utf8_key_too_long_warns",
     {"Çà-et-là-une-phrase-bien-plus-longue-que-la-clé-Ⅻ"},
     From::Stdin,
     {"encrypt", "--key-encoding", "utf8", "--key-bits", "128", "-o", "{out}", "--password-stdin", "{src}"},
     0,
     {}},
    {"dry_run",
     {"Trockenlauf-Ärger-Ψ-55"},
     From::Stdin,
     {"encrypt", "--dry-run", "--json", "-o", "{out}", "--password-stdin", "{src}"},
     0,
     {}},
    {"list_batch_stops_at_a_failing_file",
     {"Schnell-Fehler-Ŧ-Ŋ-404"},
     From::File,
     {"encrypt", "-r", "Fast text", "--report", "{report}", "-o", "{out}", "-p", "{pw-file}", "{src}"},
     1,
     {}},
    {"report_that_cannot_be_written",
     {"Bericht-Nirgendwo-Ʒ-12"},
     From::Stdin,
     {"encrypt", "--report", "{nowhere}", "-o", "{out}", "--password-stdin", "{src}"},
     1,
     {}},
    {"decrypt_with_the_right_password",
     {"Richtig-Entschlüsselt-Ŵ-8"},
     From::File,
     {"decrypt", "--padding", "pkcs7", "-o", "{out}", "-p", "{pw-file}", "{enc}"},
     0,
     "Richtig-Entschlüsselt-Ŵ-8"},
    {"decrypt_with_a_wrong_password_as_json",
     {"Falsch-Passwört-Ŀ-Ɲ-13"},
     From::Stdin,
     {"decrypt", "--json", "--padding", "pkcs7", "--report", "{report}", "-o", "{out}", "--password-stdin",
      "{enc}"},
     1,
     "Das-Richtige-Wäre-Ǆ-21"},
    {"decrypt_rows_that_fail",
     {"Zeilen-Fehlschlag-Ʀ-66"},
     From::Stdin,
     {"decrypt", "--padding", "pkcs7", "-o", "{out}", "--password-stdin", "{src}"},
     1,
     {}},
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class RunLeakTest : public SecretLeakTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunLeakTest, NoFileAndNoOutputHoldsThePassword) {
    const RunCase& c = GetParam();
    std::vector<TSecretForm> forms = c.secret.Forms();
    if (!c.encryptedUnder.empty()) {
        const ProcessResult encrypted =
            Cli({"encrypt", "--padding", "pkcs7", "-o", Path("enc"), "--password-stdin", Path("src")},
                c.encryptedUnder);
        ASSERT_EQ(encrypted.status, 0) << encrypted.err;
        if (c.encryptedUnder != c.secret.password) {
            const std::vector<TSecretForm> more = SecretForms(c.encryptedUnder);
            forms.insert(forms.end(), more.begin(), more.end());
        }
    }
    std::string input;
    if (c.from == From::File) {
        WriteFile("pw-file", c.secret.password + "\n");
    } else {
        input = c.secret.password + "\n";
    }
    const ProcessResult result = Cli(Expand(c.arguments), input);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(FormsIn(result.out, forms).empty()) << "standard output: " << result.out;
    EXPECT_TRUE(FormsIn(result.err, forms).empty()) << "standard error: " << result.err;
    EXPECT_TRUE(FileLeaks(forms).empty()) << Joined(FileLeaks(forms));
    // The run left its trace where the search looks.
    EXPECT_FALSE(Logs().empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, RunLeakTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& testCase) {
                             return testCase.param.name;
                         });

// Whether the process has a file open in the folder: its output, which has no
// name there until it is complete.
bool WritesInto(int pid, const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& fd :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().starts_with(folder + "/")) {
            return true;
        }
    }
    return false;
}

// Ctrl+C while a file is being written: the unfinished output goes, and what is
// said and logged about the stop holds no password.
TEST_F(SecretLeakTest, AnInterruptedRun) {
    const Secret secret{"Abbruch-Mittendrin-Ǣ-Ꝏ-19"};
    const fs::path big = Path("big/big.bin");
    larkvault::test::MakeLargeFile(big, std::uintmax_t{1} << 30);
    RunningCli run({"--data-dir", DataDir(), "encrypt", "-o", Path("out"), "--password-stdin", big.string()},
                   secret.password + "\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !WritesInto(run.Pid(), Path("out"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WritesInto(run.Pid(), Path("out"))) << "the run never started writing";
    run.Signal(SIGINT);
    const ProcessResult result = run.Wait(std::chrono::seconds(20));
    ASSERT_FALSE(result.killedAtDeadline);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    const std::vector<TSecretForm> forms = secret.Forms();
    EXPECT_TRUE(FormsIn(result.out + result.err, forms).empty()) << result.out << result.err;
    EXPECT_TRUE(FileLeaks(forms, {big}).empty()) << Joined(FileLeaks(forms, {big}));
}

struct PromptCase {
    const char* name;
    Secret secret;
    std::vector<std::string> arguments;
    // What is typed at each prompt; {pw} stands for the password.
    std::vector<std::string> typed;
    int status;
};

const PromptCase kPromptCases[] = {
    {"encrypt_typed_twice",
     {"Getippt-Zweimal-Ŧ-ŧ-7"},
     {"encrypt", "-o", "{out}", "{src}"},
     {"{pw}\n", "{pw}\n"},
     0},
    {"encrypt_typed_twice_differently",
     {"Vertippt-Einmal-Ǳ-ǲ-3"},
     {"encrypt", "-o", "{out}", "{src}"},
     {"{pw}\n", "{pw}x\n"},
     2},
    {"decrypt_typed_once_rows_fail",
     {"Entschlüsseln-Getippt-Ɣ-5"},
     {"decrypt", "--padding", "pkcs7", "-o", "{out}", "{src}"},
     {"{pw}\n"},
     1},
    {"ctrl_c_before_enter",
     {"Halbgetippt-Abgebrochen-Ʊ-1"},
     {"encrypt", "-o", "{out}", "{src}"},
     {"{pw}\x03"},
     1},
};

void PrintTo(const PromptCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptLeakTest : public SecretLeakTest, public ::testing::WithParamInterface<PromptCase> {};

// The typed password is not echoed, and goes nowhere else either.
TEST_P(PromptLeakTest, TheTypedPasswordIsNeitherEchoedNorKept) {
    const PromptCase& c = GetParam();
    std::vector<std::string> typed = c.typed;
    for (std::string& keys : typed) {
        if (const auto at = keys.find("{pw}"); at != std::string::npos) {
            keys.replace(at, 4, c.secret.password);
        }
    }
    std::vector<std::string> arguments = Expand(c.arguments);
    arguments.insert(arguments.begin(), {"--data-dir", DataDir()});
    const TerminalRun run = RunCliOnTerminal(arguments, typed);
    ASSERT_FALSE(run.killedAtDeadline) << run.terminal;
    EXPECT_EQ(run.status, c.status) << run.terminal;
    EXPECT_NE(run.terminal.find("Password: "), std::string::npos) << run.terminal;
    const std::vector<TSecretForm> forms = c.secret.Forms();
    EXPECT_TRUE(FormsIn(run.terminal, forms).empty()) << "terminal: " << run.terminal;
    EXPECT_TRUE(FormsIn(run.out, forms).empty()) << run.out;
    EXPECT_TRUE(FileLeaks(forms).empty()) << Joined(FileLeaks(forms));
}

INSTANTIATE_TEST_SUITE_P(Prompts, PromptLeakTest, ::testing::ValuesIn(kPromptCases),
                         [](const ::testing::TestParamInfo<PromptCase>& testCase) {
                             return testCase.param.name;
                         });

// A password where the command line has no place for one is refused, and the
// refusal does not repeat it, wherever it stands.
const std::vector<std::string> kMisplacedPasswords[] = {
    {"encrypt", "--password", "Ärgerlich-Argument-Ƕ-1", "-o", "{out}", "{src}"},
    {"encrypt", "-o", "{out}", "--password=Ärgerlich-Argument-Ƕ-1", "{src}"},
    {"--password", "Ärgerlich-Argument-Ƕ-1", "encrypt", "-o", "{out}", "{src}"},
    {"decrypt", "-o", "{out}", "{src}", "--password", "Ärgerlich-Argument-Ƕ-1", "--password", "again"},
    {"password", "--password", "Ärgerlich-Argument-Ƕ-1"},
    {"encrypt", "--password-stdin=Ärgerlich-Argument-Ƕ-1", "-o", "{out}", "{src}"},
};

TEST_F(SecretLeakTest, APasswordOnTheCommandLineIsRefusedWithoutRepeatingIt) {
    const Secret secret{"Ärgerlich-Argument-Ƕ-1"};
    const std::vector<TSecretForm> forms = secret.Forms();
    for (const std::vector<std::string>& arguments : kMisplacedPasswords) {
        const ProcessResult result = Cli(Expand(arguments));
        EXPECT_EQ(result.status, 2) << arguments.at(0) << ' ' << arguments.at(1);
        EXPECT_NE(result.err.find("error: "), std::string::npos) << result.err;
        EXPECT_TRUE(FormsIn(result.out + result.err, forms).empty()) << result.err;
    }
    EXPECT_FALSE(Exists("out"));
    EXPECT_TRUE(FileLeaks(forms).empty()) << Joined(FileLeaks(forms));
}

// The password command prints its password on standard output and nowhere else.
TEST_F(SecretLeakTest, AGeneratedPasswordGoesToStandardOutputOnly) {
    WriteSettings("[Configure]\nPswLow=1\nPswNum=1\nPswUpper=0\n[AESOption]\nKeyBit=2\n");
    const ProcessResult generated = Cli({"password"});
    ASSERT_EQ(generated.status, 0) << generated.err;
    const std::string password = Lines(generated.out).at(0);
    ASSERT_EQ(password.size(), 32U);
    const std::vector<TSecretForm> forms = SecretForms(password);
    EXPECT_TRUE(FormsIn(generated.err, forms).empty()) << generated.err;
    EXPECT_TRUE(FileLeaks(forms).empty()) << Joined(FileLeaks(forms));
    EXPECT_FALSE(Logs().empty());
}

}  // namespace
}  // namespace larkvault::test
