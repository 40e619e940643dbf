/*
 * Tests TLog apart from rotation: the daily file's name, mark and permissions; folder changes and
 * unusable folders; level filtering; escaping of outside text; formatted writers given a format
 * that does not fit; exception lines; level names; the switch at midnight; defaults; and writing
 * to standard error when no folder is set. The fixture points the log at a scratch folder and pins
 * the clock to 13:45:10.123. Prefix rebuilds the head of each line so tests can compare whole
 * lines.
 */
#include "log/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_test_support.h"

namespace larkvault {
namespace {

using test::LocalTime;
using test::ReadFileBytes;
using test::SplitLines;
using test::TScratchFolder;
using test::WriteFileBytes;

const std::string kBom = "\xEF\xBB\xBF";

class LogTest : public ::testing::Test {
protected:
    LogTest() {
        m_log.SetLogDir(m_dir.Path().string());
        m_log.SetClock([] { return LocalTime(2024, 5, 1, 13, 45, 10, 123); });
    }

    std::filesystem::path DayFile() const { return m_dir.Path() / "larkvault-2024-05-01.log"; }
    std::vector<std::string> Lines() const { return SplitLines(ReadFileBytes(DayFile())); }
    // Level names are padded to five characters, so callers pass "INFO " and "WARN " with the
    // trailing space.
    static std::string Prefix(const char* level) {
        return std::string("2024-05-01 13:45:10.123 [") + level + "] [T" + std::to_string(::gettid()) + "] ";
    }

    TScratchFolder m_dir;
    TLog m_log;
};

TEST_F(LogTest, FirstLineCreatesTheDayFileWithMarkAndExactLine) {
    m_log.Info("Main form shown.");

    EXPECT_EQ(m_log.CurrentFileName(), DayFile().string());
    EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Prefix("INFO ") + "Main form shown.\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(DayFile().c_str(), &info), 0);
    // Only the owner may read and write the file (mode 0600).
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "the log is readable by the user only";
}

// The mark is written only when the file is missing or empty. A file with content just gets the
// new line appended.
TEST_F(LogTest, MarkOnlyOnAnEmptyFile) {
    struct Case {
        const char* name;
        bool createFirst;
        std::string before;
        std::string expectedStart;
    };
    const std::vector<Case> cases = {
        {"missing file", false, "", kBom},
        {"empty file", true, "", kBom},
        {"file with content", true, "old line\r\n", "old line\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFolder dir;
        const auto file = dir.Path() / "larkvault-2024-05-01.log";
        if (c.createFirst) {
            WriteFileBytes(file, c.before);
        }
        m_log.SetLogDir(dir.Path().string());
        m_log.Info("next");
        EXPECT_EQ(ReadFileBytes(file), c.expectedStart + Prefix("INFO ") + "next\r\n");
        // Switching back closes the case's file before its scratch folder goes out of scope.
        m_log.SetLogDir(m_dir.Path().string());
    }
}

TEST_F(LogTest, CreatesMissingParentFolders) {
    const auto nested = m_dir.Path() / "a" / "b" / "c";
    m_log.SetLogDir(nested.string());
    m_log.Info("deep");
    EXPECT_EQ(ReadFileBytes(nested / "larkvault-2024-05-01.log"), kBom + Prefix("INFO ") + "deep\r\n");
}

TEST_F(LogTest, TrailingSeparatorsNameTheSameFile) {
    // Trailing forward and back slashes are stripped, so all five writes land in one file, which
    // gives the count of 5 below.
    for (const std::string suffix : {"", "/", "//", "\\", "/\\/"}) {
        SCOPED_TRACE("suffix '" + suffix + "'");
        m_log.SetLogDir(m_dir.Path().string() + suffix);
        m_log.Info("x");
        EXPECT_EQ(m_log.CurrentFileName(), DayFile().string());
    }
    EXPECT_EQ(Lines().size(), 5U);
}

TEST_F(LogTest, FolderSetterClosesTheFileUntilTheNextLine) {
    m_log.Info("first");
    TScratchFolder other;
    m_log.SetLogDir(other.Path().string());
    // After a folder change no file is open until the next line. The first folder's file keeps
    // only "first".
    EXPECT_EQ(m_log.CurrentFileName(), "");
    EXPECT_EQ(m_log.LogDir(), other.Path().string());
    m_log.Info("second");
    EXPECT_EQ(m_log.CurrentFileName(), (other.Path() / "larkvault-2024-05-01.log").string());
    EXPECT_EQ(Lines().size(), 1U);
}

// A regular file stands where a folder must be created, so opening fails. Info must not throw and
// drops the line. After the folder is fixed, only the later line exists.
TEST_F(LogTest, UnusableFolderLosesTheLineSilentlyAndTheNextLineRetries) {
    const auto blocker = m_dir.Path() / "blocker";
    WriteFileBytes(blocker, "a file, not a folder");
    m_log.SetLogDir((blocker / "logs").string());
    EXPECT_NO_THROW(m_log.Info("lost"));
    EXPECT_EQ(m_log.CurrentFileName(), "");

    m_log.SetLogDir(m_dir.Path().string());
    m_log.Info("kept");
    EXPECT_EQ(Lines(), std::vector<std::string>{Prefix("INFO ") + "kept"});
}

TEST_F(LogTest, LevelsWrittenForEachMinimum) {
    struct Case {
        TLogLevel minLevel;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {TLogLevel::llDebug,
         {Prefix("DEBUG") + "d", Prefix("INFO ") + "i", Prefix("WARN ") + "w", Prefix("ERROR") + "e"}},
        {TLogLevel::llInfo, {Prefix("INFO ") + "i", Prefix("WARN ") + "w", Prefix("ERROR") + "e"}},
        {TLogLevel::llWarn, {Prefix("WARN ") + "w", Prefix("ERROR") + "e"}},
        {TLogLevel::llError, {Prefix("ERROR") + "e"}},
        {TLogLevel::llNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.minLevel));
        // The file is removed and the folder set again so the log's open file is closed and each
        // case starts a fresh file. llNone writes nothing, so Lines is empty.
        std::filesystem::remove(DayFile());
        m_log.SetLogDir(m_dir.Path().string());
        m_log.SetMinLevel(c.minLevel);
        m_log.Debug("d");
        m_log.Info("i");
        m_log.Warn("w");
        m_log.Error("e");
        EXPECT_EQ(Lines(), c.expected);
    }
}

// A file name is outside text: whatever it holds, the message stays on its own
// line, reaches the file as readable UTF-8 and cannot turn the text after it around.
TEST_F(LogTest, OutsideTextCannotBreakOrForgeALine) {
    // The name mixes CRLF, a forged log line, an ESC sequence, a two-byte C1 control, an invalid
    // 0xFF byte and U+202E.
    const std::string name =
        "/tmp/a.txt\r\n2024-05-01 13:45:10.123 [ERROR] [T1] forged\x1b[2J\xc2\x9b\xff\xe2\x80\xaetxt.exe";
    m_log.InfoFmt("Encrypt: start, file=%s", {name});
    m_log.LogException(nullptr, name);

    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  Prefix("INFO ") + "Encrypt: start, file=/tmp/a.txt\\x0d\\x0a2024-05-01 13:45:10.123 "
                                    "[ERROR] [T1] forged\\x1b[2J\\xc2\\x9b\\xff\\u202etxt.exe",
                  Prefix("ERROR") + "捕获异常但 E 为 nil（/tmp/a.txt\\x0d\\x0a2024-05-01 13:45:10.123 "
                                    "[ERROR] [T1] forged\\x1b[2J\\xc2\\x9b\\xff\\u202etxt.exe）",
              }));
}

TEST_F(LogTest, SeparatorIsSixtyDashesAtInfo) {
    // The separator is written at INFO, so raising the minimum to Warn suppresses the second one.
    m_log.Separator();
    m_log.SetMinLevel(TLogLevel::llWarn);
    m_log.Separator();
    EXPECT_EQ(Lines(), std::vector<std::string>{Prefix("INFO ") + std::string(60, '-')});
}

// When the arguments do not fit the format, the writer does not throw. It logs the raw format, two
// spaces and a fixed marker at the same level.
TEST_F(LogTest, FormattedWritersKeepTheLineWhenTheFormatDoesNotFit) {
    m_log.InfoFmt("GetRuleList: rules=%d, file=%s", {3, "/data/Rule.ini"});
    m_log.InfoFmt("Count: n=%d", {"three"});
    m_log.WarnFmt("Two: %s %s", {"one"});
    m_log.InfoFmt("Spare: %s", {"a", "b"});
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           Prefix("INFO ") + "GetRuleList: rules=3, file=/data/Rule.ini",
                           Prefix("INFO ") + "Count: n=%d  <格式串错误>",
                           Prefix("WARN ") + "Two: %s %s  <格式串错误>",
                           Prefix("INFO ") + "Spare: %s  <格式串错误>",
                       }));
}

namespace cipher_errors {
// A local exception type in a nested namespace. The expected text shows only its bare class name,
// as it does for runtime_error.
class EAESError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
}  // namespace cipher_errors

// A null error gives fixed text, followed by the context in full-width parentheses unless the
// context is empty. Otherwise a non-empty context goes in square brackets, followed by the
// unqualified type name and what(). "Run %s" is copied as is, not used as a format.
TEST_F(LogTest, LogExceptionTexts) {
    const std::runtime_error runtimeError("disk full");
    const cipher_errors::EAESError aesError("Invalid key size");
    struct Case {
        const std::exception* error;
        std::string context;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, "GetRuleList", "捕获异常但 E 为 nil（GetRuleList）"},
        {nullptr, "", "捕获异常但 E 为 nil"},
        {&runtimeError, "EncryptFiles", "异常[EncryptFiles] runtime_error: disk full"},
        {&aesError, "", "异常 EAESError: Invalid key size"},
        {&aesError, "Run %s", "异常[Run %s] EAESError: Invalid key size"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        m_log.LogException(c.error, c.context);
        expected.push_back(Prefix("ERROR") + c.expected);
    }
    EXPECT_EQ(Lines(), expected);
}

// Names are trimmed of spaces, tabs and line ends and compared without regard to case. Unknown,
// empty or "WARNING" names set llInfo rather than leaving the previous level.
TEST_F(LogTest, SetLevelNameReadsTrimmedNamesInAnyCase) {
    struct Case {
        const char* name;
        TLogLevel expected;
    };
    const std::vector<Case> cases = {
        {"  warn ", TLogLevel::llWarn},    {"DEBUG", TLogLevel::llDebug},  {"Error", TLogLevel::llError},
        {"\tnone\r\n", TLogLevel::llNone}, {"info", TLogLevel::llInfo},    {"verbose", TLogLevel::llInfo},
        {"", TLogLevel::llInfo},           {"WARNING", TLogLevel::llInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        // Starting each case at llError shows that a name leaving the level unchanged would be
        // caught.
        m_log.SetMinLevel(TLogLevel::llError);
        m_log.SetLevelName(c.name);
        EXPECT_EQ(m_log.MinLevel(), c.expected);
    }
}

TEST_F(LogTest, DayChangeSwitchesToTheNewDaysFile) {
    auto now = LocalTime(2024, 5, 1, 23, 59, 59, 999);
    // The clock reads `now` by reference, so moving it past midnight makes the next line open the
    // new day's file, which gets its own mark.
    m_log.SetClock([&now] { return now; });
    m_log.Info("before midnight");
    now = LocalTime(2024, 5, 2, 0, 0, 0, 0);
    m_log.Info("after midnight");

    const auto nextDay = m_dir.Path() / "larkvault-2024-05-02.log";
    EXPECT_EQ(m_log.CurrentFileName(), nextDay.string());
    const std::string thread = " [T" + std::to_string(::gettid()) + "] ";
    EXPECT_EQ(ReadFileBytes(DayFile()),
              kBom + "2024-05-01 23:59:59.999 [INFO ]" + thread + "before midnight\r\n");
    EXPECT_EQ(ReadFileBytes(nextDay),
              kBom + "2024-05-02 00:00:00.000 [INFO ]" + thread + "after midnight\r\n");
}

TEST(LogDefaultsTest, StartsAtInfoWithEightMebibyteCapAndNoFile) {
    const TLog log;
    EXPECT_EQ(log.MinLevel(), TLogLevel::llInfo);
    // 8388608 is 8 * 1024 * 1024 bytes.
    EXPECT_EQ(log.MaxFileSize(), 8388608);
    EXPECT_FALSE(log.ToIDE());
    EXPECT_EQ(log.LogDir(), "");
    EXPECT_EQ(log.CurrentFileName(), "");
}

// Before the data folder is known (a start handed over to an open window), lines go
// to standard error; nothing is written beside the program, whose folder (/usr/bin)
// is no place for a user's log.
TEST(LogDefaultsTest, WithoutAFolderWritesToStandardErrorOnly) {
    // The folder of the running test binary, where a "logs" folder must receive no file.
    const auto besideProgram = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "logs";
    // A day no real run writes.
    const auto file = besideProgram / "larkvault-2001-02-03.log";
    std::filesystem::remove(file);
    TScratchFolder scratch;
    const std::string errorFile = scratch.File("stderr.txt");
    {
        // Standard error is sent to a file only around the TLog use and restored before the
        // checks, so gtest's own output still reaches the real stream.
        const int saved = ::dup(STDERR_FILENO);
        ASSERT_GE(saved, 0);
        const int captured = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(captured, 0);
        ::dup2(captured, STDERR_FILENO);
        ::close(captured);
        TLog log;
        log.SetClock([] { return LocalTime(2001, 2, 3, 4, 5, 6, 7); });
        log.Info("no folder yet");
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // No folder was set, so no file was ever opened.
        EXPECT_EQ(log.CurrentFileName(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(errorFile));
    ASSERT_EQ(lines.size(), 1U);
    // Only the timestamp with level and the message are checked, not the exact line.
    EXPECT_NE(lines[0].find("2001-02-03 04:05:06.007 [INFO ]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no folder yet"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace larkvault
