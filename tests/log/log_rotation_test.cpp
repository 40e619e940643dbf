/*
 * Tests size-based rotation of TLog's daily file. Once the file is larger than the cap, the next
 * write moves it to the lowest free numbered archive of that day and starts a fresh file with a
 * byte order mark. The fixture points the log at a scratch folder and pins the clock, so file
 * names and timestamps are fixed, and Line rebuilds the exact bytes of an INFO line. Tests place
 * archives and day files by hand with WriteFileBytes before logging, then check every file's bytes
 * afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log.h"
#include "log_test_support.h"

namespace larkvault {
namespace {

using test::LocalTime;
using test::ReadFileBytes;
using test::TScratchFolder;
using test::WriteFileBytes;

// The UTF-8 byte order mark that a newly created log file starts with.
const std::string kBom = "\xEF\xBB\xBF";

class LogRotationTest : public ::testing::Test {
protected:
    // Every line in this suite is stamped 2024-05-01 08:00:00.000, which matches Line and the file
    // names below.
    LogRotationTest() {
        m_log.SetLogDir(m_dir.Path().string());
        m_log.SetClock([] { return LocalTime(2024, 5, 1, 8, 0, 0, 0); });
    }

    // The number goes before ".log": Archive(3) is larkvault-2024-05-01.3.log.
    std::filesystem::path Archive(int number) const {
        return m_dir.Path() / ("larkvault-2024-05-01." + std::to_string(number) + ".log");
    }
    std::filesystem::path DayFile() const { return m_dir.Path() / "larkvault-2024-05-01.log"; }
    // gettid gives the id of the calling thread, so Line must be called on the thread that wrote
    // the line.
    static std::string Line(const std::string& text) {
        return "2024-05-01 08:00:00.000 [INFO ] [T" + std::to_string(::gettid()) + "] " + text + "\r\n";
    }

    TScratchFolder m_dir;
    TLog m_log;
};

TEST_F(LogRotationTest, FileAtTheCapTakesOneMoreLineAndTheNextLineRotates) {
    m_log.Info("one");
    // The cap equals the file's size after one line (mark plus "one"), so the file sits exactly at
    // the cap.
    m_log.SetMaxFileSize(static_cast<std::int64_t>(std::filesystem::file_size(DayFile())));

    m_log.Info("two");  // the file is exactly at the cap: not larger, so no rotation
    EXPECT_FALSE(std::filesystem::exists(Archive(1)));
    EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Line("one") + Line("two"));

    m_log.Info("three");  // now larger than the cap
    EXPECT_EQ(ReadFileBytes(Archive(1)), kBom + Line("one") + Line("two"));
    EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Line("three"));
    // The current file keeps the plain day name; only archives carry numbers.
    EXPECT_EQ(m_log.CurrentFileName(), DayFile().string());
}

// With archives 1 and 3 present, 2 is free and is taken, so gaps are filled before going higher.
// The 99 case fills 1 to 98 in code rather than listing them.
TEST_F(LogRotationTest, ArchiveTakesTheLowestFreeNumber) {
    struct Case {
        const char* name;
        std::vector<int> existing;
        int expected;
    };
    const std::vector<Case> cases = {
        {"none yet", {}, 1},
        {"gap after deleting by hand", {1, 3}, 2},
        {"first ones taken", {1, 2, 3}, 4},
        {"only the last free", {}, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder.
        std::filesystem::remove_all(m_dir.Path());
        std::filesystem::create_directory(m_dir.Path());
        std::vector<int> existing = c.existing;
        if (c.expected == 99) {
            for (int number = 1; number < 99; ++number) {
                existing.push_back(number);
            }
        }
        for (const int number : existing) {
            WriteFileBytes(Archive(number), "archive " + std::to_string(number));
        }
        WriteFileBytes(DayFile(), "full file\r\n");
        // Calling SetLogDir again closes the log's file, so the next line reopens the day file
        // just planted.
        m_log.SetLogDir(m_dir.Path().string());
        // The planted 11-byte "full file\r\n" is already over a cap of 4, so the first write
        // rotates before appending. The archive keeps the planted bytes unchanged, with no mark
        // added.
        m_log.SetMaxFileSize(4);

        m_log.Info("fresh");

        EXPECT_EQ(ReadFileBytes(Archive(c.expected)), "full file\r\n");
        EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Line("fresh"));
        for (const int number : existing) {
            EXPECT_EQ(ReadFileBytes(Archive(number)), "archive " + std::to_string(number));
        }
    }
}

// When 1 to 99 are all taken, the full file is dropped, not archived, and no archive 100 is made.
// The other archives stay untouched.
TEST_F(LogRotationTest, FullFileIsDeletedWhenAllArchiveNumbersAreTaken) {
    for (int number = 1; number <= 99; ++number) {
        WriteFileBytes(Archive(number), "archive " + std::to_string(number));
    }
    WriteFileBytes(DayFile(), "full file\r\n");
    m_log.SetMaxFileSize(4);

    m_log.Info("fresh");

    EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Line("fresh"));
    EXPECT_FALSE(std::filesystem::exists(Archive(100)));
    for (int number = 1; number <= 99; ++number) {
        EXPECT_EQ(ReadFileBytes(Archive(number)), "archive " + std::to_string(number));
    }
}

TEST_F(LogRotationTest, CapOfZeroOrLessSwitchesRotationOff) {
    // Both 0 and a negative cap disable rotation. The old content is kept, and no mark is added
    // because the file was not empty.
    for (const std::int64_t cap : {0, -1}) {
        SCOPED_TRACE(cap);
        WriteFileBytes(DayFile(), "big old content\r\n");
        m_log.SetLogDir(m_dir.Path().string());
        m_log.SetMaxFileSize(cap);
        m_log.Info("appended");
        EXPECT_EQ(ReadFileBytes(DayFile()), "big old content\r\n" + Line("appended"));
        EXPECT_FALSE(std::filesystem::exists(Archive(1)));
    }
}

// With a cap of 1, each write after a file's first finds the file over the cap. So archive k ends
// up holding only "line k-1", and the day file holds the last line.
TEST_F(LogRotationTest, ArchivedFileKeepsItsLinesAcrossManyRotations) {
    m_log.SetMaxFileSize(1);  // every line after the first of a file rotates
    for (int number = 0; number < 5; ++number) {
        m_log.Info("line " + std::to_string(number));
    }
    for (int number = 1; number <= 4; ++number) {
        EXPECT_EQ(ReadFileBytes(Archive(number)), kBom + Line("line " + std::to_string(number - 1)));
    }
    EXPECT_EQ(ReadFileBytes(DayFile()), kBom + Line("line 4"));
}

}  // namespace
}  // namespace larkvault
