#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace larkvault::test {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
    bool killedAtDeadline = false;  // it had not ended in time and was killed
};

// Runs larkvault-cli with `arguments`, `input` on its standard input, and no
// controlling terminal (as under cron or CI), so it can never prompt.
ProcessResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {});

// A larkvault-cli running in the background, for tests that signal it.
class RunningCli final {
public:
    // launcher: a command that starts the program, such as one that runs it as another
    // user (its first word a full path); empty to start it directly.
    RunningCli(const std::vector<std::string>& arguments, const std::string& input,
               const std::vector<std::string>& launcher = {});
    ~RunningCli();
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    int Pid() const { return m_pid; }
    void Signal(int signalNumber) const;
    ProcessResult Wait();
    // The same, killing the process when it has not ended within `limit`.
    ProcessResult Wait(std::chrono::milliseconds limit);

private:
    int m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    bool m_waited = false;
};

}  // namespace larkvault::test
