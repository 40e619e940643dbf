#pragma once

#include <stdexcept>
#include <string>

namespace larkvault {

// The exit statuses of larkvault-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file failed, or the batch stopped
inline constexpr int kExitUsage = 2;   // usage or setup error: nothing was done

// An error the program reports to the person at the terminal and ends with:
// printed as "error: <message>" and, when there is one, "hint: <hint>".
class CliError final : public std::runtime_error {
public:
    CliError(int exitStatus, const std::string& message, std::string hint = {})
        : std::runtime_error(message), m_exitStatus(exitStatus), m_hint(std::move(hint)) {}

    int ExitStatus() const { return m_exitStatus; }
    const std::string& Hint() const { return m_hint; }

private:
    int m_exitStatus;
    std::string m_hint;
};

}  // namespace larkvault
