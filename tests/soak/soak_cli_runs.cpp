/*
 * Runs the program under test, either to completion or with a SIGINT after a delay, and turns its
 * output into a TRun. Each line of standard output is read as one flat JSON object: lines with a
 * "status" key become per-file rows, and any other line becomes the summary of counts. The
 * remaining functions are small path, time and JSON-field helpers that the soak checks share.
 */
#include "soak_cli_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "cli_process.h"
#include "scratch_folder.h"

namespace larkvault::soak {

namespace fs = std::filesystem;
using larkvault::test::JsonObject;
using larkvault::test::ParseFlatJson;
using larkvault::test::RunCli;

namespace {

// Splits the output at each '\n'. A trailing newline ends the loop without producing an empty
// line, and a final line without one is read to the end. A row after the summary fails the test,
// and if there are several summary lines the last one is kept.
TRun ParseRun(const larkvault::test::ProcessResult& result) {
    TRun run;
    run.Status = result.status;
    run.Err = result.err;
    std::size_t start = 0;
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        start = end == std::string::npos ? result.out.size() : end + 1;
        const JsonObject object = ParseFlatJson(line);
        if (object.contains("status")) {
            EXPECT_FALSE(run.Summary) << "a file's line after the counts: " << Shown(line);
            run.Rows.push_back({Text(object, "source"), Text(object, "output"), Text(object, "status"),
                                Text(object, "error")});
        } else {
            run.Summary = object;
        }
    }
    return run;
}

}  // namespace

// Each byte outside 0x20..0x7e becomes four characters, so a tab (0x09) is shown as "\x09".
std::string Shown(const std::string& path) {
    std::string shown;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            static const char* const kHex = "0123456789abcdef";
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        }
    }
    return shown;
}

// Trailing slashes are stripped only down to one character, so "a/./b/" becomes "a/b" while "/"
// stays "/".
std::string Normal(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string RelativeTo(const std::string& path, const std::string& folder) {
    return fs::path(Normal(path)).lexically_relative(Normal(folder)).string();
}

std::string FolderOf(const std::string& relative) {
    const std::size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Compares the modification time to the nanosecond; a file that cannot be stat'ed never matches.
bool SameTime(const fs::path& file, const timespec& time) {
    struct stat facts {};
    return ::stat(file.c_str(), &facts) == 0 && facts.st_mtim.tv_sec == time.tv_sec &&
           facts.st_mtim.tv_nsec == time.tv_nsec;
}

std::string ReadAll(const std::string& file) {
    return larkvault::test::ReadFileBytes(file);
}

// std::get throws if the key holds the other variant type, so Text on a count, or Count on a text,
// fails loudly instead of returning the default.
std::string Text(const JsonObject& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? std::string() : std::get<std::string>(found->second);
}

std::int64_t Count(const JsonObject& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? -1 : std::get<std::int64_t>(found->second);
}

TRun RunSoakCli(const std::vector<std::string>& arguments, const std::string& input,
                std::optional<std::chrono::milliseconds> interruptAfter) {
    if (!interruptAfter) {
        return ParseRun(RunCli(arguments, input));
    }
    // The process is signalled after the delay and given two minutes to exit. A deadline kill is
    // recorded as a failure, but the run is still parsed.
    larkvault::test::RunningCli cli(arguments, input);
    std::this_thread::sleep_for(*interruptAfter);
    cli.Signal(SIGINT);
    const larkvault::test::ProcessResult result = cli.Wait(std::chrono::minutes(2));
    EXPECT_FALSE(result.killedAtDeadline) << "the interrupted run did not stop";
    TRun run = ParseRun(result);
    run.Interrupted = true;
    // A signal before the program has set up its handler ends it at once.
    run.EndedBySignal = result.status == 128 + SIGINT;
    return run;
}

}  // namespace larkvault::soak
