/*
 * Stress test for TLog: 8 threads each write 500 formatted lines into one log, first with rotation
 * off and then with a 16 KiB cap. Afterwards the archives and the current file are read back in
 * writing order. Every line must match the full line shape, carry its writer's thread id, and
 * follow that writer's previous line number. The total must be exactly 4000. With the cap on,
 * archive 1 must exist, which shows rotation happened during the concurrent writes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "log/log.h"
#include "log_test_support.h"

namespace larkvault {
namespace {

using test::ReadFileBytes;
using test::SplitLines;
using test::TScratchFolder;

constexpr int kThreadCount = 8;
constexpr int kLinesPerThread = 500;

// The log files of the folder in the order they were written: archives by
// number, then the current file.
std::vector<std::string> AllLinesInOrder(const TScratchFolder& dir, const std::string& current) {
    // An int-keyed map orders archives numerically, so 10 comes after 9 rather than after 1 as in
    // name order.
    std::map<int, std::filesystem::path> archives;
    // Only numbered archives match; the current file has no number and is appended last.
    const std::regex archiveName(R"(larkvault-\d{4}-\d\d-\d\d\.(\d+)\.log)");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, match, archiveName)) {
            archives[std::stoi(match[1])] = entry.path();
        }
    }
    std::vector<std::string> lines;
    for (const auto& [number, path] : archives) {
        for (auto& line : SplitLines(ReadFileBytes(path))) {
            lines.push_back(std::move(line));
        }
    }
    for (auto& line : SplitLines(ReadFileBytes(current))) {
        lines.push_back(std::move(line));
    }
    return lines;
}

TEST(LogThreadsTest, EveryLineWholeNoneLostEachWithItsThread) {
    struct Case {
        const char* name;
        std::int64_t cap;
    };
    // A cap of 0 disables rotation.
    for (const Case c : {Case{"no rotation", 0}, Case{"rotating while writing", 16 * 1024}}) {
        SCOPED_TRACE(c.name);
        TScratchFolder dir;
        TLog log;
        log.SetLogDir(dir.Path().string());
        log.SetMaxFileSize(c.cap);

        std::vector<pid_t> threadIds(kThreadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreadCount; ++t) {
            threads.emplace_back([&log, &threadIds, t] {
                // Each thread stores its own id in its own slot; the slots are read only after
                // join.
                threadIds[t] = ::gettid();
                for (int n = 0; n < kLinesPerThread; ++n) {
                    log.InfoFmt("writer=%d line=%d", {t, n});
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }

        const std::regex lineShape(
            R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO \] \[T(\d+)\] writer=(\d+) line=(\d+))");
        std::vector<int> nextLine(kThreadCount, 0);
        int total = 0;
        for (const std::string& line : AllLinesInOrder(dir, log.CurrentFileName())) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, lineShape)) << "torn line: " << line;
            const int writer = std::stoi(match[2]);
            ASSERT_GE(writer, 0);
            ASSERT_LT(writer, kThreadCount);
            EXPECT_EQ(std::stol(match[1]), threadIds[writer]) << line;
            // A writer's line numbers must follow on from 0 without gaps, even across archive
            // boundaries, so lines are neither lost nor reordered.
            EXPECT_EQ(std::stoi(match[3]), nextLine[writer]) << "out of order: " << line;
            nextLine[writer] = std::stoi(match[3]) + 1;
            ++total;
        }
        EXPECT_EQ(total, kThreadCount * kLinesPerThread);
        if (c.cap > 0) {
            std::string firstArchive = log.CurrentFileName();
            // Replacing the last four characters ".log" with ".1.log" turns larkvault-D.log into
            // larkvault-D.1.log.
            firstArchive.replace(firstArchive.size() - 4, 4, ".1.log");
            EXPECT_TRUE(std::filesystem::exists(firstArchive)) << "the cap never rotated";
        }
    }
}

}  // namespace
}  // namespace larkvault
