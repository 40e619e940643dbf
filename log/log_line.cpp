// What a log line says: its time stamp, level and thread, and the texts that
// describe an exception.
#include <cxxabi.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

#include "io/printable_text.h"
#include "log/log.h"

namespace larkvault {

namespace {

constexpr std::array<std::string_view, 5> kLevelNames = {"DEBUG", "INFO ", "WARN ", "ERROR", "NONE "};

// The class of an exception as its author wrote it: "EAESError", not
// "larkvault::EAESError" nor the mangled "N9larkvault9EAESErrorE".
std::string ExceptionClassName(const std::exception& E) {
    const char* const mangled = typeid(E).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    const std::string_view name = status == 0 && demangled ? demangled.get() : mangled;
    const std::size_t templateStart = name.find('<');
    const std::size_t lastScope = name.substr(0, templateStart).rfind("::");
    return std::string(lastScope == std::string_view::npos ? name : name.substr(lastScope + 2));
}

}  // namespace

TLog::Timestamp TLog::MakeTimestamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = now.time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
        sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The precision of an integer is its least number of digits.
    return {FormatText("%.4d-%.2d-%.2d", {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}),
            FormatText("%.2d:%.2d:%.2d.%.3d", {local.tm_hour, local.tm_min, local.tm_sec, millis.count()})};
}

std::string TLog::BuildLine(const Timestamp& stamp, TLogLevel level, std::string_view text) {
    std::string line;
    line.reserve(stamp.date.size() + stamp.time.size() + text.size() + 32);
    line.append(stamp.date).append(" ").append(stamp.time);
    line.append(" [").append(kLevelNames.at(static_cast<std::size_t>(level))).append("]");
    line.append(" [T").append(std::to_string(::gettid())).append("] ");
    // Messages carry file names, rule names and settings values: none of them may
    // end the line early or forge one of its own.
    line.append(PrintableText(text)).append("\r\n");
    return line;
}

void TLog::LogException(const std::exception* E, std::string_view AContext) {
    try {
        std::string text;
        if (E == nullptr) {
            text = "捕获异常但 E 为 nil";
            if (!AContext.empty()) {
                text.append("（").append(AContext).append("）");
            }
        } else if (!AContext.empty()) {
            text = FormatText("异常[%s] %s: %s", {AContext, ExceptionClassName(*E), E->what()});
        } else {
            text = FormatText("异常 %s: %s", {ExceptionClassName(*E), E->what()});
        }
        WriteEntry(TLogLevel::llError, text);
    } catch (...) {
        // Logging never fails towards its caller; the line is lost.
    }
}

}  // namespace larkvault
