#include "core/files/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "io/file_descriptor.h"

namespace larkvault {

namespace {

// What a temporary output is named while a transform writes it: "." + name + tag +
// ".lvtmp". Another run's unfinished output is no source.
bool IsUnfinishedOutput(std::string_view name) {
    return name.starts_with('.') && name.ends_with(".lvtmp");
}

std::string SystemError(int error) {
    return std::strerror(error);
}

std::string Joined(const std::string& folder, const char* name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

// The kind of a file that is neither a folder nor a regular file.
const char* SpecialKind(mode_t Mode) {
    if (S_ISFIFO(Mode)) {
        return "FIFO";
    }
    if (S_ISSOCK(Mode)) {
        return "socket";
    }
    if (S_ISCHR(Mode) || S_ISBLK(Mode)) {
        return "device";
    }
    return "not a regular file";
}

class TWalker {
public:
    TWalker(TFolderWalk& result, const std::string& excludeFolder) : m_result(result) {
        // Compared by identity, so that any spelling of the folder (a link, "..")
        // is left out; a folder that does not exist yet holds nothing to leave out.
        struct stat facts {};
        m_hasExclude = !excludeFolder.empty() && ::stat(excludeFolder.c_str(), &facts) == 0;
        m_excludeDevice = facts.st_dev;
        m_excludeInode = facts.st_ino;
    }

    // The entries are looked at relative to their open folder, with no path lookup
    // from the root each; the folder is closed before the walk goes down, so a deep
    // tree holds no descriptor per level.
    void Walk(const std::string& folder) {
        std::vector<TEntry> entries;
        {
            FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!folderFd.Valid()) {
                m_result.Unreadable.push_back({folder, SystemError(errno)});
                return;
            }
            for (TListed& listed : SortedNames(folderFd.get(), folder)) {
                if (IsUnfinishedOutput(listed.Name)) {
                    continue;
                }
                TEntry entry{std::move(listed.Name), {}, 0};
                // The listing tells a regular file already (only its type is used),
                // which spares a call per file in a tree of many.
                if (listed.Type == DT_REG) {
                    entry.Facts.st_mode = S_IFREG;
                } else if (::fstatat(folderFd.get(), entry.Name.c_str(), &entry.Facts, AT_SYMLINK_NOFOLLOW) !=
                           0) {
                    entry.Error = errno;
                }
                entries.push_back(std::move(entry));
            }
        }
        for (const TEntry& entry : entries) {
            Visit(entry, Joined(folder, entry.Name.c_str()));
        }
    }

private:
    struct TEntry {
        std::string Name;
        struct stat Facts;
        // The errno of a failed look at the entry, or 0.
        int Error;
    };

    // An entry as the folder lists it: its type is DT_UNKNOWN where the file system
    // does not tell.
    struct TListed {
        std::string Name;
        unsigned char Type;
        bool operator<(const TListed& other) const { return Name < other.Name; }
    };

    // The entries of folder, open as folderFd; one it cannot read, wholly or from
    // some entry on, is reported and walked as far as it was read.
    std::vector<TListed> SortedNames(int folderFd, const std::string& folder) {
        std::vector<TListed> names;
        // A descriptor of its own, which closedir closes.
        const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* const dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (dir == nullptr) {
            m_result.Unreadable.push_back({folder, SystemError(errno)});
            if (listFd >= 0) {
                ::close(listFd);
            }
            return names;
        }
        for (;;) {
            errno = 0;
            const dirent* const entry = ::readdir(dir);
            if (entry == nullptr) {
                if (errno != 0) {
                    m_result.Unreadable.push_back({folder, SystemError(errno)});
                }
                break;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back({std::string(name), entry->d_type});
            }
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    void Visit(const TEntry& entry, const std::string& path) {
        if (entry.Error != 0) {
            // Typically the entry vanished since the folder was listed.
            m_result.Unreadable.push_back({path, SystemError(entry.Error)});
            return;
        }
        const struct stat& facts = entry.Facts;
        if (S_ISDIR(facts.st_mode)) {
            if (!IsExcluded(facts)) {
                Walk(path);
            }
            return;
        }
        if (S_ISREG(facts.st_mode)) {
            m_result.Files.push_back(path);
            return;
        }
        if (S_ISLNK(facts.st_mode)) {
            VisitLink(path);
            return;
        }
        m_result.SpecialFiles.push_back({path, SpecialKind(facts.st_mode)});
    }

    // A link counts as what it points to, except that a folder is not entered: a
    // walk never loops or leaves the tree.
    void VisitLink(const std::string& path) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0) {
            const int error = errno;
            if (error == ELOOP) {
                m_result.SpecialFiles.push_back({path, "symbolic link loop"});
            } else if (error == ENOENT) {
                m_result.SpecialFiles.push_back({path, "symbolic link to nothing"});
            } else {
                m_result.Unreadable.push_back({path, SystemError(error)});
            }
            return;
        }
        if (S_ISREG(target.st_mode)) {
            m_result.Files.push_back(path);
        } else if (S_ISDIR(target.st_mode)) {
            m_result.SpecialFiles.push_back({path, "symbolic link to a folder"});
        } else {
            m_result.SpecialFiles.push_back({path, SpecialKind(target.st_mode)});
        }
    }

    bool IsExcluded(const struct stat& facts) const {
        return m_hasExclude && facts.st_dev == m_excludeDevice && facts.st_ino == m_excludeInode;
    }

    TFolderWalk& m_result;
    bool m_hasExclude = false;
    dev_t m_excludeDevice = 0;
    ino_t m_excludeInode = 0;
};

std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    // "photos/" would otherwise give "photos//a.jpg".
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path.string();
}

}  // namespace

TFolderWalk WalkFolder(const std::string& folder, const std::string& excludeFolder) {
    TFolderWalk result;
    try {
        const std::string root = AbsoluteFolder(folder);
        TWalker(result, excludeFolder.empty() ? std::string() : AbsoluteFolder(excludeFolder)).Walk(root);
    } catch (const std::exception& error) {
        // Out of memory, or a folder name the system cannot take: the walk ends here.
        result.Unreadable.push_back({folder, error.what()});
    }
    return result;
}

}  // namespace larkvault
