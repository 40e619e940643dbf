#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/format.h"

namespace larkvault {

enum class TLogLevel { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llNone = 4 };

// The program's diary: one line per event into a file per day, with a size cap.
// Never raises towards its caller.
class TLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    TLog();
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    void Debug(std::string_view AMsg);
    void Info(std::string_view AMsg);
    void Warn(std::string_view AMsg);
    void Error(std::string_view AMsg);

    void DebugFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs);
    void InfoFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs);
    void WarnFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs);
    void ErrorFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs);

    // E may be null.
    void LogException(const std::exception* E, std::string_view AContext);
    void Flush();
    void Separator();
    void SetLevelName(std::string_view AName);

    // The folder of the log files; until one is set, lines go to standard error and
    // no file is written anywhere.
    std::string LogDir() const;
    void SetLogDir(const std::string& dir);
    TLogLevel MinLevel() const;
    void SetMinLevel(TLogLevel level);
    std::int64_t MaxFileSize() const;
    void SetMaxFileSize(std::int64_t bytes);
    bool ToIDE() const;
    void SetToIDE(bool value);
    std::string CurrentFileName() const;

    // Tests replace the local clock to cross midnight.
    void SetClock(Clock clock);

private:
    struct Timestamp {
        std::string date;  // yyyy-mm-dd
        std::string time;  // hh:nn:ss.zzz
    };

    void WriteEntry(TLogLevel level, std::string_view text);
    void WriteFormatted(TLogLevel level, std::string_view AFmt, std::initializer_list<FormatArg> AArgs);
    std::string ResolveLogDir() const;
    void CloseStream();
    void EnsureStream(const std::string& date);
    void RotateIfTooLarge();
    static Timestamp MakeTimestamp(std::chrono::system_clock::time_point now);
    static std::string BuildLine(const Timestamp& stamp, TLogLevel level, std::string_view text);
    void WriteUtf8(std::string_view text);

    // Guards the file, the names and the clock: every file operation runs under it.
    mutable std::mutex m_cs;
    int m_fd = -1;
    std::string m_logDir;
    std::string m_fileName;
    std::string m_fileDate;
    // Read without the lock by the level test and the plain property reads.
    std::atomic<TLogLevel> m_minLevel{TLogLevel::llInfo};
    std::atomic<std::int64_t> m_maxFileSize{8 * 1024 * 1024};
    std::atomic<bool> m_toIDE{false};
    Clock m_clock;
};

// The process-wide instance, alive from first use to the end of the program.
TLog& Log();

// A line held back by a TLogHold, already past the level test.
struct THeldLogLine {
    TLogLevel Level = TLogLevel::llInfo;
    std::string Text;
};

// While it lives, the lines its thread logs wait in it instead of going to the file,
// so that work done on several threads can be logged in the order of the work (a
// batch's rows in list order) rather than as it happened. One per thread at a time.
class TLogHold final {
public:
    TLogHold();
    ~TLogHold();
    TLogHold(const TLogHold&) = delete;
    TLogHold& operator=(const TLogHold&) = delete;

    std::vector<THeldLogLine> Take() { return std::move(m_lines); }

private:
    friend class TLog;
    std::vector<THeldLogLine> m_lines;
};

// Writes lines a TLogHold took, in their order, on the calling thread.
void WriteHeldLines(const std::vector<THeldLogLine>& Lines);

}  // namespace larkvault
