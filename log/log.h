#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "format.h"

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

    std::string LogDir() const;
    void SetLogDir(const std::string& ADir);
    TLogLevel MinLevel() const;
    void SetMinLevel(TLogLevel ALevel);
    std::int64_t MaxFileSize() const;
    void SetMaxFileSize(std::int64_t ABytes);
    bool ToIDE() const;
    void SetToIDE(bool AValue);
    std::string CurrentFileName() const;

    // Tests replace the local clock to cross midnight.
    void SetClock(Clock AClock);

private:
    // filled in by the implementation
};

// The process-wide instance, alive from first use to the end of the program.
TLog& Log();

}  // namespace larkvault
