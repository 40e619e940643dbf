/*
 * Turns each output's destination path into an open descriptor of the folder it goes into, walking
 * down from the output folder one name at a time with openat and never following a symbolic link
 * below the root. FolderOf normalizes the destination and checks that it lies below the root. It
 * then has OpenRoot open the root once, creating it first when asked, and has OpenChildFolder open
 * or create each folder on the way. The root descriptor and the last folder's descriptor are
 * cached and shared with callers, so outputs that follow each other in one folder reuse the
 * descriptor. Every failure becomes an EFCreateError that names the destination file.
 */
#include "core/files/output_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/files/path_text.h"
#include "io/stream_errors.h"

namespace larkvault {

namespace fs = std::filesystem;

namespace {

// Wraps reason in the text for creating destFileName, so a folder failure always reads as a
// failure to create that file, with error kept as its code.
[[noreturn]] void ThrowFolderError(const std::string& destFileName, const std::string& reason, int error) {
    throw EFCreateError(FileErrorText("create", destFileName, reason), error);
}

std::string FolderErrorText(const char* what, const std::string& folder, int error) {
    return std::string("Cannot ") + what + " folder \"" + folder + "\". " + std::strerror(error);
}

// Opens (making it first when missing) the folder `name` inside `parent`, refusing
// a symbolic link in its place.
FileDescriptor OpenChildFolder(int parent, const std::string& name, const std::string& shownFolder,
                               const std::string& destFileName) {
    // O_NOFOLLOW makes the open fail with ELOOP or ENOTDIR when name is a symbolic link, and
    // O_DIRECTORY refuses a plain file. The fstatat below tells these cases apart.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor fd(::openat(parent, name.c_str(), kFlags));
    if (!fd.Valid() && errno == ENOENT) {
        // EEXIST is let through because another process may make the folder between the failed
        // open and mkdirat; the second open below then picks it up.
        if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            // When IsRemoved reports that parent itself is gone, the message says so instead of
            // giving only the errno text.
            if (IsRemoved(parent)) {
                ThrowFolderError(
                    destFileName,
                    "Cannot create folder \"" + shownFolder + "\". The folder above it was removed", error);
            }
            ThrowFolderError(destFileName, FolderErrorText("create", shownFolder, error), error);
        }
        // The new folder is opened with the same flags, so a link put in its place meanwhile is
        // still refused.
        fd = FileDescriptor(::openat(parent, name.c_str(), kFlags));
    }
    if (fd.Valid()) {
        return fd;
    }
    const int error = errno;
    struct stat info {};
    // With AT_SYMLINK_NOFOLLOW, fstatat tells a link from a non-folder. For example, out/sub ->
    // ../elsewhere fails the open with ELOOP, S_ISLNK holds, and the error is ELOOP. If fstatat
    // itself fails, the plain open message is used.
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool link = S_ISLNK(info.st_mode);
        ThrowFolderError(
            destFileName,
            "Its folder \"" + shownFolder +
                (link ? "\" is a symbolic link, which outputs never pass" : "\" is not a folder"),
            link ? ELOOP : ENOTDIR);
    }
    ThrowFolderError(destFileName, FolderErrorText("open", shownFolder, error), error);
}

}  // namespace

TOutputTree::TOutputTree(const std::string& Root, bool CreateRoot)
    : m_root(NormalPathText(Root)), m_createRoot(CreateRoot) {}

// After the first success the cached descriptor is returned. A throw leaves m_rootFd empty, so a
// later call tries again. The plain open follows links, so the root may itself be one.
const std::shared_ptr<const FileDescriptor>& TOutputTree::OpenRoot(const std::string& DestFileName) {
    if (m_rootFd) {
        return m_rootFd;
    }
    std::error_code createError;
    if (m_createRoot) {
        // The creation error is kept, not thrown: only the open below decides, and createError
        // serves only to explain a root that still cannot be opened.
        fs::create_directories(m_root, createError);
    }
    FileDescriptor rootFd(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.Valid()) {
        const int error = errno;
        // Why it is missing matters more than that opening it failed: a folder that
        // could not be made (a read-only disk) says so.
        struct stat info {};
        // A root that exists as something other than a folder is named as such before any creation
        // error is reported.
        if (error == ENOTDIR && ::lstat(m_root.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            ThrowFolderError(DestFileName, "The output folder \"" + m_root + "\" is not a folder", error);
        }
        if (createError) {
            ThrowFolderError(DestFileName,
                             "The output folder \"" + m_root + "\" does not exist and cannot be created. " +
                                 createError.message(),
                             createError.value());
        }
        if (error == ENOENT) {
            ThrowFolderError(DestFileName, "The output folder \"" + m_root + "\" does not exist", error);
        }
        ThrowFolderError(DestFileName, FolderErrorText("open", m_root, error), error);
    }
    m_rootFd = std::make_shared<const FileDescriptor>(std::move(rootFd));
    return m_rootFd;
}

std::shared_ptr<const FileDescriptor> TOutputTree::FolderOf(const std::string& DestFileName) {
    const std::string destination = NormalPathText(DestFileName);
    const std::string_view folder = FolderOfPath(destination);
    // The cache compares folder text only. For example, "/out/a/x" and then "/out/a/y" both give
    // "/out/a", and the second call makes no system call.
    if (m_lastFd && folder == m_lastFolder) {
        return m_lastFd;
    }
    std::string_view relative;
    if (!RelativeBelow(folder, m_root, relative)) {
        // EXDEV is the error code for a destination that is not below the root.
        ThrowFolderError(DestFileName, "It lies outside the output folder \"" + m_root + "\"", EXDEV);
    }
    const std::shared_ptr<const FileDescriptor>& root = OpenRoot(DestFileName);
    // Cleared before the walk, so a throw part way leaves no cached folder; the check above needs
    // m_lastFd as well as a matching m_lastFolder.
    m_lastFd.reset();
    if (relative.empty()) {
        m_lastFd = root;
        m_lastFolder = folder;
        return m_lastFd;
    }
    FileDescriptor current;
    std::string shown = m_root;
    // Each name is opened relative to the descriptor of the one before it. For relative "a/b": "a"
    // (start 0, end 1) is opened below the root, then "b" (start 2, end 3) below "a", and start
    // becomes 4, which ends the loop.
    for (std::size_t start = 0; start < relative.size();) {
        // find returns npos for the last name, and min clamps it to the end of the text.
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string name(relative.substr(start, end - start));
        // shown builds the full path for messages only; opening uses name and the descriptor.
        shown = JoinPath(shown, name);
        current = OpenChildFolder(current.Valid() ? current.get() : root->get(), name, shown, DestFileName);
        start = end + 1;
    }
    m_lastFd = std::make_shared<const FileDescriptor>(std::move(current));
    m_lastFolder = folder;
    return m_lastFd;
}

// A throwaway tree with CreateRoot on. The descriptor is dropped, so only the created folders
// remain.
void EnsureFolderOf(const std::string& DestPath, const std::string& FileName) {
    try {
        TOutputTree(DestPath).FolderOf(FileName);
    } catch (const EFCreateError&) {
        // The creation of the file names it and says why.
    }
}

}  // namespace larkvault
