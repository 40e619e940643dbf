#pragma once

#include <memory>
#include <string>

#include "io/file_descriptor.h"

namespace larkvault {

// The output folder of a run and the folders below it. Outputs are created
// relative to an open descriptor of the folder they go into, reached from the
// output folder one name at a time without following symbolic links, so that a
// link inside the tree (out/sub -> ../elsewhere) can never carry an output
// outside it. The output folder itself is taken as the user named it, a link too.
class TOutputTree final {
public:
    // CreateRoot: make the output folder (and its parents) when it is missing;
    // otherwise a missing one fails every output.
    explicit TOutputTree(const std::string& Root, bool CreateRoot = true);

    // The open folder that DestFileName, a path below the output folder, goes into.
    // Missing folders are created (the output folder with its parents). Raises
    // EFCreateError naming DestFileName when a folder on the way cannot be made or
    // opened, is a symbolic link, or DestFileName lies outside the output folder.
    // Outputs share the descriptor, so that a folder of many files is opened once,
    // and may keep it after the tree has moved on to another folder.
    std::shared_ptr<const FileDescriptor> FolderOf(const std::string& DestFileName);

    // Whether the outputs made in the tree take their sources' modification times
    // (on unless the settings turn it off).
    void SetKeepFileTimes(bool keep) { m_keepFileTimes = keep; }
    bool KeepFileTimes() const { return m_keepFileTimes; }

private:
    const std::shared_ptr<const FileDescriptor>& OpenRoot(const std::string& DestFileName);

    // A normal path (path_text.h).
    std::string m_root;
    bool m_createRoot;
    bool m_keepFileTimes = true;
    std::shared_ptr<const FileDescriptor> m_rootFd;
    // The folder of the last call: rows of one folder follow each other.
    std::string m_lastFolder;
    std::shared_ptr<const FileDescriptor> m_lastFd;
};

// Creates the folder of FileName below DestPath as TOutputTree does. A failure is
// left to the file creation that follows, which names the file.
void EnsureFolderOf(const std::string& DestPath, const std::string& FileName);

}  // namespace larkvault
