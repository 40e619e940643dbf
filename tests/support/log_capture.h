#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "log/log.h"
#include "scratch_folder.h"

namespace larkvault::test {

// Every byte written to every log file of the folder.
inline std::string ReadLogText(const std::filesystem::path& folder) {
    std::string text;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            text += ReadFileBytes(entry.path());
        }
    }
    return text;
}

// The messages of the log lines in the folder, without time, level and thread.
inline std::vector<std::string> ReadLogMessages(const std::filesystem::path& folder) {
    std::vector<std::string> messages;
    std::istringstream lines(ReadLogText(folder));
    std::string line;
    while (std::getline(lines, line)) {
        const auto start = line.find("] [T");
        const auto end = start == std::string::npos ? start : line.find("] ", start + 4);
        if (end != std::string::npos) {
            std::string message = line.substr(end + 2);
            if (!message.empty() && message.back() == '\r') {
                message.pop_back();
            }
            messages.push_back(message);
        }
    }
    return messages;
}

// Points the process log at a folder of its own for one test, at the given
// level, and puts back the folder and level it found (so captures may nest).
class TLogCapture {
public:
    explicit TLogCapture(TLogLevel level = TLogLevel::llInfo)
        : m_previousDir(Log().LogDir()), m_previousLevel(Log().MinLevel()) {
        Log().SetLogDir(Folder());
        Log().SetMinLevel(level);
    }
    ~TLogCapture() {
        Log().SetLogDir(m_previousDir);
        Log().SetMinLevel(m_previousLevel);
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::string Folder() const { return m_folder.File("logs"); }
    std::string Text() const { return ReadLogText(Folder()); }
    std::vector<std::string> Messages() const { return ReadLogMessages(Folder()); }

private:
    TScratchFolder m_folder;
    std::string m_previousDir;
    TLogLevel m_previousLevel;
};

}  // namespace larkvault::test
