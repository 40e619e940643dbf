#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "log.h"
#include "scratch_folder.h"

namespace larkvault::testing {

// Points the process log at a folder of its own for one test, at the given
// level, and reads back what was written there.
class TLogCapture {
public:
    explicit TLogCapture(TLogLevel level = TLogLevel::llInfo) {
        Log().SetLogDir(Folder());
        Log().SetMinLevel(level);
    }
    ~TLogCapture() {
        Log().SetLogDir({});
        Log().SetMinLevel(TLogLevel::llInfo);
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::string Folder() const { return m_folder.File("logs"); }

    // Every byte written to every log file of the folder.
    std::string Text() const {
        std::string text;
        if (std::filesystem::exists(Folder())) {
            for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
                text += ReadFileBytes(entry.path());
            }
        }
        return text;
    }

    // The messages of the lines, without time, level and thread.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        std::istringstream lines(Text());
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

private:
    TScratchFolder m_folder;
};

}  // namespace larkvault::testing
