/*
 * Draws a one-line progress bar from a background thread that redraws every 100 ms until the
 * destructor stops it. The done counters are atomics read without the lock. The mutex orders
 * drawing against PrintLine, which clears the bar, prints a line and redraws.
 */
#include "app/cli/progress_bar.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "io/printable_text.h"

namespace larkvault {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kDefaultWidth = 80;
constexpr std::string_view kClearToEnd = "\x1b[K";

std::string Printf(const char* format, auto... args) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, args...);
    return text.data();
}

std::string FormatRate(double bytesPerSecond) {
    constexpr std::array<const char*, 4> kUnits{"B/s", "KiB/s", "MiB/s", "GiB/s"};
    std::size_t unit = 0;
    // For example, 3,500,000 B/s is divided twice to 3.34 and prints as "3.3 MiB/s".
    while (bytesPerSecond >= 1024.0 && unit + 1 < kUnits.size()) {
        bytesPerSecond /= 1024.0;
        ++unit;
    }
    return Printf("%.1f %s", bytesPerSecond, kUnits[unit]);
}

std::string FormatDuration(double seconds) {
    // Rounded up, so 59.2 s shows as "1:00", and 3725 s shows as "1:02:05".
    const auto total = static_cast<std::int64_t>(std::ceil(seconds));
    if (total >= 3600) {
        return Printf("%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                      static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    }
    return Printf("%lld:%02lld", static_cast<long long>(total / 60), static_cast<long long>(total % 60));
}

int TerminalWidth(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultWidth;
}

}  // namespace

std::string FormatProgressLine(const ProgressSnapshot& snapshot, int width) {
    // Capping at the total keeps the fraction at most 1 and the remaining byte count from
    // underflowing.
    const std::uint64_t done = std::min(snapshot.doneBytes, snapshot.totalBytes);
    // With no byte total the fraction comes from files; with no files either, 0 of 0 shows 100%.
    const double fraction = snapshot.totalBytes == 0
                                ? (snapshot.totalFiles == 0 ? 1.0
                                                            : static_cast<double>(snapshot.doneFiles) /
                                                                  static_cast<double>(snapshot.totalFiles))
                                : static_cast<double>(done) / static_cast<double>(snapshot.totalBytes);
    std::string tail =
        Printf(" %3d%%  %lld/%lld files", static_cast<int>(fraction * 100.0),
               static_cast<long long>(snapshot.doneFiles), static_cast<long long>(snapshot.totalFiles));
    // The rate and time left appear only once bytes are done and time has passed, which avoids
    // dividing by zero.
    if (snapshot.elapsedSeconds > 0.0 && done > 0) {
        const double rate = static_cast<double>(done) / snapshot.elapsedSeconds;
        tail += "  " + FormatRate(rate);
        tail += "  " + FormatDuration(static_cast<double>(snapshot.totalBytes - done) / rate) + " left";
    }
    // Three columns go to the brackets and a free last column. For example, width 80 and a
    // 30-character tail give a 47-column bar.
    const int barWidth = width - 3 - static_cast<int>(tail.size());
    if (barWidth < 10) {
        // If the bar would be under 10 columns, only the tail is shown, without its leading space
        // and cut to width minus one.
        return tail.substr(std::min<std::size_t>(tail.size(), 1),
                           static_cast<std::size_t>(std::max(width - 1, 0)));
    }
    const auto filled = static_cast<std::size_t>(fraction * barWidth);
    std::string line;
    line.reserve(static_cast<std::size_t>(width));
    line += '[';
    line.append(filled, '#');
    line.append(static_cast<std::size_t>(barWidth) - filled, '.');
    line += ']';
    line += tail;
    return line;
}

ProgressBar::ProgressBar(std::ostream& terminal, int terminalFd, std::uint64_t totalBytes,
                         std::int64_t totalFiles)
    : m_terminal(terminal), m_terminalFd(terminalFd), m_totalBytes(totalBytes), m_totalFiles(totalFiles) {
    m_thread = std::thread([this] { Run(); });
}

ProgressBar::~ProgressBar() {
    {
        const std::lock_guard lock(m_mutex);
        // m_stop is set under the lock, so the waiting thread cannot miss it between its check and
        // its sleep.
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    Clear();
    m_terminal.flush();
}

void ProgressBar::PrintLine(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    Clear();
    // The terminal here is the raw one, for the bar's own control sequences; the
    // line carries file names.
    m_terminal << PrintableText(line) << '\n';
    Draw();
}

void ProgressBar::Run() {
    std::unique_lock lock(m_mutex);
    // wait_for returns true only once m_stop is set, so each timeout redraws.
    while (!m_wake.wait_for(lock, kRedrawInterval, [this] { return m_stop; })) {
        Draw();
    }
}

void ProgressBar::Draw() {
    ProgressSnapshot snapshot;
    snapshot.doneBytes = m_doneBytes.load(std::memory_order_relaxed);
    snapshot.totalBytes = m_totalBytes;
    snapshot.doneFiles = m_doneFiles.load(std::memory_order_relaxed);
    snapshot.totalFiles = m_totalFiles;
    snapshot.elapsedSeconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    // The width is read on each draw, so a resized terminal is followed.
    m_terminal << '\r' << FormatProgressLine(snapshot, TerminalWidth(m_terminalFd)) << kClearToEnd;
    m_terminal.flush();
}

void ProgressBar::Clear() {
    m_terminal << '\r' << kClearToEnd;
}

}  // namespace larkvault
