#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace larkvault {

// What the progress line shows at one moment.
struct ProgressSnapshot {
    std::uint64_t doneBytes = 0;
    std::uint64_t totalBytes = 0;
    std::int64_t doneFiles = 0;
    std::int64_t totalFiles = 0;
    double elapsedSeconds = 0.0;
};

// One progress line of at most `width` columns: bar, percentage, files, bytes
// per second and the time left at the average speed so far.
std::string FormatProgressLine(const ProgressSnapshot& snapshot, int width);

// A progress bar on a terminal, redrawn by its own thread about ten times a
// second. The batch only stores numbers into it, so the per-block report costs
// one atomic store.
class ProgressBar final {
public:
    using Clock = std::chrono::steady_clock;

    ProgressBar(std::ostream& terminal, int terminalFd, std::uint64_t totalBytes, std::int64_t totalFiles);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Bytes of the batch done, in the files finished and those under way (rows
    // run beside each other); safe to call per block.
    void SetBytesDone(std::int64_t bytes) noexcept {
        m_doneBytes.store(static_cast<std::uint64_t>(bytes), std::memory_order_relaxed);
    }
    // A file is finished.
    void FileDone() { m_doneFiles.fetch_add(1, std::memory_order_relaxed); }
    // Prints a line above the bar (an error message) without tearing it, its
    // control characters escaped.
    void PrintLine(const std::string& line);

private:
    void Run();
    void Draw();
    void Clear();

    std::ostream& m_terminal;
    const int m_terminalFd;
    const std::uint64_t m_totalBytes;
    const std::int64_t m_totalFiles;
    const Clock::time_point m_start = Clock::now();
    std::atomic<std::uint64_t> m_doneBytes{0};
    std::atomic<std::int64_t> m_doneFiles{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace larkvault
