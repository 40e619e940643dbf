#include "core/batch/dest_names.h"

#include <sys/stat.h>


#include "core/data_module.h"
#include "core/files/output_tree.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

// Absolute, without "." and ".." parts and without a trailing separator, so that
// equal places compare equal as text.
fs::path NormalPath(const std::string& name) {
    fs::path path = fs::absolute(fs::path(name.empty() ? "." : name)).lexically_normal();
    if (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path;
}

// The folder of file below base, or empty when file does not lie below base.
fs::path RelativeFolder(const fs::path& file, const std::string& basePath) {
    if (basePath.empty()) {
        return {};
    }
    const fs::path rel = file.parent_path().lexically_relative(NormalPath(basePath));
    if (rel.empty() || rel == "." || *rel.begin() == "..") {
        return {};
    }
    return rel;
}

std::string StemOf(const std::string& name) {
    return name.substr(0, name.size() - FileExtOf(name).size());
}

}  // namespace

std::string FileExtOf(std::string_view FileName) {
    const std::size_t slash = FileName.find_last_of('/');
    const std::size_t dot = FileName.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return std::string(FileName.substr(dot));
}

TDestNames::TDestNames(const std::string& DestPath, std::string Suffix)
    : m_destPath(NormalPath(DestPath)), m_suffix(std::move(Suffix)) {}

void TDestNames::AddSource(const std::string& FileName) {
    m_sourceNames.insert(NormalPath(FileName).string());
    struct stat info {};
    if (::stat(FileName.c_str(), &info) == 0) {
        m_sourceIds.emplace(info.st_dev, info.st_ino);
    }
}

bool TDestNames::IsSource(const fs::path& Candidate) const {
    if (m_sourceNames.contains(Candidate.string())) {
        return true;
    }
    struct stat info {};
    return ::stat(Candidate.c_str(), &info) == 0 && m_sourceIds.contains({info.st_dev, info.st_ino});
}

bool TDestNames::IsFree(const fs::path& Candidate) const {
    return !m_taken.contains(Candidate.string()) && !IsSource(Candidate);
}

std::string TDestNames::Reserve(const std::string& FileName, const std::string& BasePath,
                                std::string_view NewExt) {
    const fs::path file = NormalPath(FileName);
    const fs::path folder = m_destPath / RelativeFolder(file, BasePath);
    const std::string name = file.filename().string();
    const std::string stem = StemOf(name);
    const std::string ext = NewExt.empty() ? FileExtOf(name) : std::string(NewExt);

    // The suffix is decided on the name before its extension is replaced, so that
    // a.doc written beside itself as .dat is a_encpt.dat, as without a new extension.
    const bool onSource = IsSource(folder / name);
    fs::path candidate = folder / ((onSource ? stem + m_suffix : stem) + ext);
    // The name as it stands was just found to be no source; only the batch's own
    // names remain to be asked about it.
    const bool sameName = !onSource && NewExt.empty();
    bool free = sameName ? !m_taken.contains(candidate.string()) : IsFree(candidate);
    for (int number = 2; !free; ++number) {
        candidate = folder / (stem + m_suffix + "_" + std::to_string(number) + ext);
        free = IsFree(candidate);
    }
    m_taken.insert(candidate.string());
    return candidate.string();
}

void TDMCommon::GetDestFileName(const std::string& FileName, const std::string& SrcPath,
                                const std::string& DestPath, std::string& DestFileName) const {
    TDestNames names(DestPath, EncSuffix);
    names.AddSource(FileName);
    DestFileName = names.Reserve(FileName, SrcPath);
    EnsureFolderOf(DestPath, DestFileName);
}

}  // namespace larkvault
