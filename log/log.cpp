#include "log/log.h"

#include <unistd.h>

#include "io/write_all.h"

namespace larkvault {

namespace {

// Appended to a format text whose arguments do not fit it, so the line is kept.
constexpr std::string_view kFormatErrorMark = "  <格式串错误>";

std::string FormatOrMark(std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    try {
        return FormatText(AFmt, AArgs);
    } catch (...) {
        return std::string(AFmt) + std::string(kFormatErrorMark);
    }
}

std::chrono::system_clock::time_point SystemClock() {
    return std::chrono::system_clock::now();
}

}  // namespace

TLog::TLog() : m_clock(SystemClock) {}

TLog::~TLog() {
    CloseStream();
}

void TLog::Debug(std::string_view AMsg) {
    WriteEntry(TLogLevel::llDebug, AMsg);
}

void TLog::Info(std::string_view AMsg) {
    WriteEntry(TLogLevel::llInfo, AMsg);
}

void TLog::Warn(std::string_view AMsg) {
    WriteEntry(TLogLevel::llWarn, AMsg);
}

void TLog::Error(std::string_view AMsg) {
    WriteEntry(TLogLevel::llError, AMsg);
}

void TLog::DebugFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    WriteFormatted(TLogLevel::llDebug, AFmt, AArgs);
}

void TLog::InfoFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    WriteFormatted(TLogLevel::llInfo, AFmt, AArgs);
}

void TLog::WarnFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    WriteFormatted(TLogLevel::llWarn, AFmt, AArgs);
}

void TLog::ErrorFmt(std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    WriteFormatted(TLogLevel::llError, AFmt, AArgs);
}

void TLog::WriteFormatted(TLogLevel level, std::string_view AFmt, std::initializer_list<FormatArg> AArgs) {
    // A line below the level is not even formatted: per-file lines are many.
    if (level == TLogLevel::llNone || level < m_minLevel.load()) {
        return;
    }
    try {
        WriteEntry(level, FormatOrMark(AFmt, AArgs));
    } catch (...) {
        // Logging never fails towards its caller; the line is lost.
    }
}

namespace {

thread_local TLogHold* t_hold = nullptr;

}  // namespace

TLogHold::TLogHold() {
    t_hold = this;
}

TLogHold::~TLogHold() {
    t_hold = nullptr;
}

void WriteHeldLines(const std::vector<THeldLogLine>& Lines) {
    for (const THeldLogLine& line : Lines) {
        switch (line.Level) {
            case TLogLevel::llDebug:
                Log().Debug(line.Text);
                break;
            case TLogLevel::llInfo:
                Log().Info(line.Text);
                break;
            case TLogLevel::llWarn:
                Log().Warn(line.Text);
                break;
            default:
                Log().Error(line.Text);
                break;
        }
    }
}

void TLog::WriteEntry(TLogLevel level, std::string_view text) {
    if (level == TLogLevel::llNone || level < m_minLevel.load()) {
        return;
    }
    try {
        if (t_hold != nullptr) {
            t_hold->m_lines.push_back({level, std::string(text)});
            return;
        }
        const std::lock_guard lock(m_cs);
        const Timestamp stamp = MakeTimestamp(m_clock());
        const std::string line = BuildLine(stamp, level, text);
        if (m_logDir.empty()) {
            // No data folder is known yet (a start handed over to an open window):
            // the only place that is surely the user's own is standard error.
            TryWriteAll(STDERR_FILENO, line.data(), line.size());
            return;
        }
        EnsureStream(stamp.date);
        RotateIfTooLarge();
        EnsureStream(stamp.date);
        WriteUtf8(line);
        if (m_toIDE.load()) {
            // No debugger channel on this platform: standard error is what an IDE shows.
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
        }
    } catch (...) {
        // Logging never fails towards its caller; the line is lost.
    }
}

void TLog::Flush() {
    try {
        const std::lock_guard lock(m_cs);
        if (m_fd >= 0) {
            // Lines are appended straight to the file, so nothing waits in a buffer.
            ::lseek(m_fd, 0, SEEK_END);
        }
    } catch (...) {
        // Logging never fails towards its caller.
    }
}

void TLog::Separator() {
    WriteEntry(TLogLevel::llInfo, std::string(60, '-'));
}

void TLog::SetLevelName(std::string_view AName) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!AName.empty() && isBlank(AName.front())) {
        AName.remove_prefix(1);
    }
    while (!AName.empty() && isBlank(AName.back())) {
        AName.remove_suffix(1);
    }
    std::string name(AName);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    TLogLevel level = TLogLevel::llInfo;
    if (name == "DEBUG") {
        level = TLogLevel::llDebug;
    } else if (name == "WARN") {
        level = TLogLevel::llWarn;
    } else if (name == "ERROR") {
        level = TLogLevel::llError;
    } else if (name == "NONE") {
        level = TLogLevel::llNone;
    }
    m_minLevel.store(level);
}

std::string TLog::LogDir() const {
    const std::lock_guard lock(m_cs);
    return m_logDir;
}

void TLog::SetLogDir(const std::string& dir) {
    try {
        const std::lock_guard lock(m_cs);
        CloseStream();
        m_logDir = dir;
    } catch (...) {
        // Logging never fails towards its caller.
    }
}

TLogLevel TLog::MinLevel() const {
    return m_minLevel.load();
}

void TLog::SetMinLevel(TLogLevel level) {
    m_minLevel.store(level);
}

std::int64_t TLog::MaxFileSize() const {
    return m_maxFileSize.load();
}

void TLog::SetMaxFileSize(std::int64_t bytes) {
    m_maxFileSize.store(bytes);
}

bool TLog::ToIDE() const {
    return m_toIDE.load();
}

void TLog::SetToIDE(bool value) {
    m_toIDE.store(value);
}

std::string TLog::CurrentFileName() const {
    const std::lock_guard lock(m_cs);
    return m_fileName;
}

void TLog::SetClock(Clock clock) {
    const std::lock_guard lock(m_cs);
    m_clock = clock ? std::move(clock) : SystemClock;
}

TLog& Log() {
    // Never destroyed: objects torn down at exit may still log, and every line is
    // already in the operating system's hands when its writer returns.
    static TLog* const kInstance = new TLog();
    return *kInstance;
}

}  // namespace larkvault
