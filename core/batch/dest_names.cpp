/*
 * Hands out output file names for a batch so that no two rows share one and no output lands on a
 * source. Names in use are kept per folder as flags (source, taken). Sources are also known by
 * device and inode, so another path to the same source is caught. AddSource must be called for
 * every source before Reserve. Reserve tries the plain name, then the stem with the suffix, then
 * numbered names. Folder lookups cache the last folder, both in the name table and as an open
 * directory descriptor.
 */
#include "core/batch/dest_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/files/output_tree.h"
#include "core/files/path_text.h"

namespace larkvault {

namespace {

// For example, "a.doc" gives "a" and "readme" gives "readme".
std::string StemOf(std::string_view name) {
    return std::string(name.substr(0, name.size() - FileExtOf(name).size()));
}

}  // namespace

// The extension includes its dot. A dot before the last slash does not count, so "dir.x/file" has
// none, and ".bashrc" is all extension.
std::string FileExtOf(std::string_view FileName) {
    const std::size_t slash = FileName.find_last_of('/');
    const std::size_t dot = FileName.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return std::string(FileName.substr(dot));
}

TDestNames::TDestNames(const std::string& DestPath, std::string Suffix)
    : m_destPath(NormalPathText(DestPath)), m_suffix(std::move(Suffix)) {}

void TDestNames::AddSource(const std::string& FileName) {
    const std::string name = NormalPathText(FileName);
    struct stat info {};
    // Ids are taken here only once IsSourceFile has built the set; before that, IsSourceFile
    // gathers them all at once from the source flags.
    if (m_sourceIdsTaken && ::stat(name.c_str(), &info) == 0) {
        m_sourceIds.emplace(info.st_dev, info.st_ino);
    }
    UseOf(name) |= NameIsSource;
}

std::uint8_t& TDestNames::UseOf(const std::string& Path) {
    const std::string_view folder = FolderOfPath(Path);
    if (m_namesInFolder == nullptr || folder != m_namesFolder) {
        m_namesFolder = folder;
        // Elements of an unordered_map stay where they are as it grows.
        m_namesInFolder = &m_folders[m_namesFolder];
    }
    return (*m_namesInFolder)[std::string(FileNameOfPath(Path))];
}

// The directory is reopened only when the folder changes, or every time for an empty folder. If
// the open fails, nothing counts as on disk.
bool TDestNames::StatOnDisk(const std::string& Candidate, struct stat& Info) {
    const std::string_view folder = FolderOfPath(Candidate);
    if (folder != m_lookupFolder || m_lookupFolder.empty()) {
        m_lookupFolder = folder;
        m_lookupFolderFd = FileDescriptor(::open(m_lookupFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return m_lookupFolderFd.Valid() &&
           ::fstatat(m_lookupFolderFd.get(), std::string(FileNameOfPath(Candidate)).c_str(), &Info, 0) == 0;
}

// Matching by device and inode catches a hard link or another spelling of a source's path; a
// candidate that does not exist is never a source.
bool TDestNames::IsSourceFile(const std::string& Candidate) {
    struct stat candidate {};
    if (!StatOnDisk(Candidate, candidate)) {
        return false;
    }
    if (!m_sourceIdsTaken) {
        m_sourceIdsTaken = true;
        for (const auto& [namesFolder, names] : m_folders) {
            for (const auto& [name, use] : names) {
                struct stat info {};
                if ((use & NameIsSource) != 0 && ::stat(JoinPath(namesFolder, name).c_str(), &info) == 0) {
                    m_sourceIds.emplace(info.st_dev, info.st_ino);
                }
            }
        }
    }
    return m_sourceIds.contains({candidate.st_dev, candidate.st_ino});
}

bool TDestNames::KeepsExisting(const std::string& Candidate, bool KeepExisting) {
    struct stat info {};
    if (!KeepExisting || !StatOnDisk(Candidate, info)) {
        return false;
    }
    // Only the first existing name that is kept is remembered, for the restore note.
    if (m_keptExisting.empty()) {
        m_keptExisting = Candidate;
    }
    return true;
}

bool TDestNames::TakeIfFree(const std::string& Candidate, bool KeepExisting, std::string_view Own) {
    std::uint8_t& use = UseOf(Candidate);
    // A name already taken counts as free only when it is Own, so a row can have its own planned
    // name back.
    const bool takenByAnother = use != 0 && !(use == NameIsTaken && Candidate == Own);
    if (takenByAnother || IsSourceFile(Candidate) || KeepsExisting(Candidate, KeepExisting)) {
        return false;
    }
    use = NameIsTaken;
    return true;
}

// The file's folder below BasePath is mirrored under the destination: with base /src and dest
// /out, /src/x/a.doc goes to /out/x. A file directly in BasePath or outside it goes to /out
// itself.
std::string TDestNames::OutputFolderOf(const std::string& File, const std::string& BasePath) {
    if (BasePath.empty()) {
        return m_destPath;
    }
    if (BasePath != m_lastBase || m_lastBaseNormal.empty()) {
        m_lastBaseNormal = NormalPathText(BasePath);
        m_lastBase = BasePath;
    }
    std::string_view relative;
    if (!RelativeBelow(FolderOfPath(File), m_lastBaseNormal, relative) || relative.empty()) {
        return m_destPath;
    }
    return JoinPath(m_destPath, relative);
}

std::string TDestNames::Reserve(const std::string& FileName, const std::string& BasePath,
                                std::string_view NewExt, bool KeepExisting, std::string_view Own) {
    const std::string file = NormalPathText(FileName);
    const std::string folder = OutputFolderOf(file, BasePath);
    const std::string_view name = FileNameOfPath(file);

    // The suffix is decided on the name before its extension is replaced, so that
    // a.doc written beside itself as .dat is a_encpt.dat, as without a new extension.
    std::string candidate = JoinPath(folder, name);
    std::uint8_t& use = UseOf(candidate);
    const bool onSource = (use & NameIsSource) != 0 || IsSourceFile(candidate);
    // Cleared on each call, so KeptExisting speaks only of this reservation.
    m_keptExisting.clear();
    const bool sameName = !onSource && NewExt.empty();
    // For example, /out/a.doc for a.doc is used as it is when it is no source, no extension is
    // given, and the name is unused and not kept.
    if (sameName && use == 0 && !KeepsExisting(candidate, KeepExisting)) {
        use = NameIsTaken;
        return candidate;
    }
    const std::string stem = StemOf(name);
    const std::string ext = NewExt.empty() ? FileExtOf(name) : std::string(NewExt);
    // A name that is no source but was given out already goes straight to the numbers.
    if (!sameName) {
        // With the suffix "_encpt", a.doc beside itself becomes a_encpt.doc, and a new extension
        // ".dat" on a non-source gives a.dat.
        candidate = JoinPath(folder, (onSource ? stem + m_suffix : stem) + ext);
        if (TakeIfFree(candidate, KeepExisting, Own)) {
            return candidate;
        }
    }
    // Numbers start at 2, as in a_encpt_2.doc, a_encpt_3.doc, and the loop ends at the first free
    // name.
    for (int number = 2;; ++number) {
        candidate = JoinPath(folder, stem + m_suffix + "_" + std::to_string(number) + ext);
        if (TakeIfFree(candidate, KeepExisting, Own)) {
            return candidate;
        }
    }
}

// Reserves a name for a single file with no other sources, then makes sure the output's folder
// exists.
std::string SingleDestFileName(const std::string& FileName, const std::string& SrcPath,
                               const std::string& DestPath, const std::string& Suffix) {
    TDestNames names(DestPath, Suffix);
    names.AddSource(FileName);
    std::string destFileName = names.Reserve(FileName, SrcPath);
    EnsureFolderOf(DestPath, destFileName);
    return destFileName;
}

}  // namespace larkvault
