#pragma once

// Running larkvault-cli for the soak test and reading what it says, and the
// path helpers its checks share.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flat_json.h"

namespace larkvault::soak {

// A path with its bytes that are not printable ASCII shown as \xHH.
std::string Shown(const std::string& path);
// The path without "." and ".." parts, doubled separators or a trailing one.
std::string Normal(const std::string& path);
std::string RelativeTo(const std::string& path, const std::string& folder);
// The folder part of a relative path; empty for a name alone.
std::string FolderOf(const std::string& relative);
bool SameTime(const std::filesystem::path& file, const timespec& time);
std::string ReadAll(const std::string& file);

// One file's line of --json.
struct TRunRow {
    std::string Source;
    std::string Output;
    std::string Status;
    std::string Error;
};

struct TRun {
    int Status = -1;
    std::vector<TRunRow> Rows;
    std::optional<larkvault::test::JsonObject> Summary;
    std::string Err;
    std::string Report;  // the file of --report, if given
    bool Interrupted = false;
    bool EndedBySignal = false;
};

// A count of the --json summary, or -1 without it.
std::int64_t Count(const larkvault::test::JsonObject& object, const std::string& key);
// A text of a --json line, or empty without it.
std::string Text(const larkvault::test::JsonObject& object, const std::string& key);

// Runs larkvault-cli with --json among arguments; interruptAfter: sends it Ctrl+C's
// signal that long after its start.
TRun RunSoakCli(const std::vector<std::string>& arguments, const std::string& input,
                std::optional<std::chrono::milliseconds> interruptAfter);

}  // namespace larkvault::soak
