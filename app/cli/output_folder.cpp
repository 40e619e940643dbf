#include "app/cli/output_folder.h"

#include <filesystem>
#include <system_error>

#include "app/cli/cli_error.h"
#include "log/log.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

constexpr int kOutputBeside = 1;
constexpr int kOutputCustomPath = 2;

std::string WithSeparator(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

fs::path AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(fs::path(folder), error).lexically_normal();
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

fs::path CommonFolder(const fs::path& a, const fs::path& b) {
    fs::path common;
    auto itA = a.begin();
    auto itB = b.begin();
    for (; itA != a.end() && itB != b.end() && *itA == *itB; ++itA, ++itB) {
        common /= *itA;
    }
    return common;
}

std::string BesideSources(std::vector<TFileRow>& rows) {
    fs::path common;
    bool first = true;
    for (const TFileRow& row : rows) {
        const fs::path folder =
            row.BasePath.empty() ? fs::path(row.FileName).parent_path() : fs::path(row.BasePath);
        common = first ? folder : CommonFolder(common, folder);
        first = false;
    }
    const std::string base = common.string();
    for (TFileRow& row : rows) {
        row.BasePath = base;
    }
    return WithSeparator(common);
}

}  // namespace

std::string SettleOutputFolder(const OutputChoice& choice, const TDMCommon& dataModule,
                               const std::string& Operation, std::vector<TFileRow>& rows) {
    if (!choice.folder.empty()) {
        return WithSeparator(AbsoluteFolder(choice.folder));
    }
    if (choice.beside || dataModule.OutputIndex == kOutputBeside) {
        return BesideSources(rows);
    }
    if (dataModule.OutputIndex == kOutputCustomPath && !dataModule.CustomPath.empty()) {
        return WithSeparator(AbsoluteFolder(dataModule.CustomPath));
    }
    Log().WarnFmt("%s: no destination path, operation cancelled", {Operation});
    const std::string hint = "give --output DIR or --beside, or set OutputIndex to 1 (beside the sources) or 2 "
                             "(the folder CustomPath) in " + dataModule.AppIniFileName;
    if (dataModule.OutputIndex == kOutputCustomPath) {
        throw CliError(kExitUsage, "the settings name no output folder (CustomPath is empty)", hint);
    }
    if (dataModule.OutputIndex == 0) {
        throw CliError(kExitUsage, "no output folder: the settings ask for one before each run", hint);
    }
    throw CliError(kExitUsage,
                   "no output folder: the settings hold the unknown output policy OutputIndex=" +
                       std::to_string(dataModule.OutputIndex),
                   hint);
}

void CreateOutputFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (error || !fs::is_directory(fs::path(folder))) {
        const std::string reason = error ? error.message() : "a file of that name is in the way";
        throw CliError(kExitUsage, "cannot create the output folder \"" + folder + "\": " + reason);
    }
}

}  // namespace larkvault
