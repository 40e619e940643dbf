/*
 * Settles a batch's output folder and writes the log lines around a run. SettleDestPath follows
 * one of three policies: a folder from the picker, a custom path, or the sources' common folder.
 * The first two are made absolute and normalized, and every answer ends with "/". Beside the
 * sources, it also rewrites each row's BasePath in place. The log functions put the direction's
 * name into fixed texts.
 */
#include "core/run/run_steps.h"

#include <filesystem>
#include <system_error>

#include "log/log.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

const char* OperationName(TBatchDirection Direction) {
    return Direction == TBatchDirection::Encrypt ? "Encrypt" : "Decrypt";
}

std::string WithSeparator(const fs::path& Folder) {
    std::string text = Folder.string();
    // Appends "/" unless one is already last, as with the root: "/tmp" becomes "/tmp/", and "/"
    // stays "/".
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// Absolute and without "." or ".." parts, so that the output names derived from
// it compare with the sources' names.
fs::path AbsoluteFolder(const std::string& Folder) {
    std::error_code error;
    fs::path path = fs::absolute(fs::path(Folder), error).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty file name, so "/tmp/out/" is cut
    // back to "/tmp/out"; the root "/" is kept.
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

fs::path CommonFolder(const fs::path& A, const fs::path& B) {
    fs::path common;
    auto itA = A.begin();
    auto itB = B.begin();
    // Compares whole path elements, not characters: "/a/b/c" and "/a/b/d" give "/a/b", while
    // "/a/bc" and "/a/bd" give "/a".
    for (; itA != A.end() && itB != B.end() && *itA == *itB; ++itA, ++itB) {
        common /= *itA;
    }
    return common;
}

// Every row mirrored onto its own tree: the output folder is the rows' common
// folder and so is every row's base folder.
std::string BesideSources(std::vector<TFileRow>& Rows) {
    fs::path common;
    bool first = true;
    for (const TFileRow& row : Rows) {
        // A row with no BasePath counts by its own file's folder.
        const fs::path folder =
            row.BasePath.empty() ? fs::path(row.FileName).parent_path() : fs::path(row.BasePath);
        // The first folder seeds the result; each later one can only shorten it.
        common = first ? folder : CommonFolder(common, folder);
        first = false;
    }
    const std::string base = common.string();
    for (TFileRow& row : Rows) {
        row.BasePath = base;
    }
    return WithSeparator(common);
}

}  // namespace

std::optional<std::string> SettleDestPath(int OutputIndex, const std::string& CustomPath,
                                          std::vector<TFileRow>& Rows, const TFolderPicker& PickFolder) {
    switch (OutputIndex) {
        case kOutputAsk: {
            // A missing picker counts as a cancelled one.
            const std::string picked = PickFolder ? PickFolder() : std::string();
            if (picked.empty()) {
                return std::nullopt;
            }
            return WithSeparator(AbsoluteFolder(picked));
        }
        case kOutputBeside:
            if (Rows.empty()) {
                return std::nullopt;
            }
            // Only this branch changes Rows.
            return BesideSources(Rows);
        case kOutputCustomPath:
            if (CustomPath.empty()) {
                return std::nullopt;
            }
            return WithSeparator(AbsoluteFolder(CustomPath));
        default:
            return std::nullopt;
    }
}

void LogRunStart(TBatchDirection Direction, std::size_t Files, const std::string& RuleSection,
                 int OutputIndex) {
    Log().InfoFmt(std::string(OperationName(Direction)) + ": start, files=%d rule=%s outputIndex=%d",
                  {Files, RuleSection, OutputIndex});
}

void LogRunNoDestination(TBatchDirection Direction) {
    Log().WarnFmt("%s: no destination path, operation cancelled", {OperationName(Direction)});
}

void LogRunDone(TBatchDirection Direction, const std::string& DestPath, const TFileStat& FileStat) {
    // counts[0] to counts[2] fill ignored, done and not-done in that order, so Texts() must give
    // at least three entries.
    const std::vector<std::string> counts = FileStat.Texts();
    Log().InfoFmt(Direction == TBatchDirection::Encrypt
                      ? "Encrypt: done, dest=%s ignored=%s encrypted=%s unencrypted=%s"
                      : "Decrypt: done, dest=%s ignored=%s decrypted=%s undecrypted=%s",
                  {DestPath, counts[0], counts[1], counts[2]});
}

void LogRunCancelled(TBatchDirection Direction, const std::string& DestPath, std::size_t Done,
                     std::size_t NotDone) {
    Log().WarnFmt("%s: cancelled, dest=%s done=%d notDone=%d",
                  {OperationName(Direction), DestPath, Done, NotDone});
}

}  // namespace larkvault
