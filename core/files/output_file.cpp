#include "core/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "cipher/cipher_errors.h"

namespace larkvault {

namespace {

constexpr std::string_view TempSuffix = ".lvtmp";

// A long destination name must not make the temporary name exceed the file
// system's name limit, so only a prefix of it is kept.
constexpr std::size_t MaxKeptNameBytes = 200;

[[noreturn]] void ThrowCreateError(const std::string& fileName, int error) {
    throw EFCreateError(FileErrorText("create", fileName, error), error);
}

std::string TemporaryName(const std::string& name) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%ld.%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(generator()));
    std::string temporary(1, '.');
    temporary.append(name, 0, MaxKeptNameBytes).append(tag).append(TempSuffix);
    return temporary;
}

// The process's umask, read without changing it: umask() would change it for
// every thread for a moment. Read each time, as the program may change it.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

std::atomic<bool> g_namedOnly{false};

// Linking a file made with O_TMPFILE into a folder goes through its /proc entry,
// which needs no privilege (AT_EMPTY_PATH does).
bool CanLinkAnonymousFiles() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available && !g_namedOnly.load(std::memory_order_relaxed);
}

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The first named temporary file in a folder sweeps it; once per folder and process.
void SweepOnce(int folderFd) {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat info {};
    if (::fstat(folderFd, &info) != 0) {
        return;
    }
    {
        const std::lock_guard lock(mutex);
        if (!swept.emplace(info.st_dev, info.st_ino).second) {
            return;
        }
    }
    RemoveStaleTemporaryFiles(folderFd);
}

// The pid in a temporary name ".NAME.<pid>.<16 hex digits>.lvtmp", or 0.
pid_t PidOfTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(TempSuffix)) {
        return 0;
    }
    name.remove_suffix(TempSuffix.size());
    const std::size_t tagDot = name.rfind('.');
    if (tagDot == std::string_view::npos || name.size() - tagDot - 1 != 16) {
        return 0;
    }
    const std::string_view rest = name.substr(0, tagDot);
    const std::size_t pidDot = rest.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0) {
        return 0;
    }
    const std::string_view digits = rest.substr(pidDot + 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

}  // namespace

TOutputFile::TOutputFile(int FolderFd, std::string DestFileName, const FileStream& Source)
    : m_folderFd(FolderFd), m_destFileName(std::move(DestFileName)) {
    const std::string name = std::filesystem::path(m_destFileName).filename().string();
    struct stat dest {};
    if (::fstatat(m_folderFd, name.c_str(), &dest, 0) == 0) {
        if (dest.st_dev == Source.device() && dest.st_ino == Source.inode()) {
            throw EFCreateError("Cannot create file \"" + m_destFileName + "\". It is the source file itself");
        }
        m_destExists = true;
    }
    const unsigned permissions = Source.permissions();
    if (CanLinkAnonymousFiles()) {
        // Read access too: removing zero padding reads back what was written. The
        // mode is applied with the umask, as for any new file.
        FileDescriptor fd(::openat(m_folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, permissions));
        if (fd.valid()) {
            m_stream = std::make_unique<FileStream>(m_destFileName, std::move(fd));
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            ThrowCreateError(m_destFileName, errno);
        }
    }
    SweepOnce(m_folderFd);
    CreateNamed(permissions);
}

void TOutputFile::CreateNamed(unsigned Permissions) {
    const std::string name = std::filesystem::path(m_destFileName).filename().string();
    // O_EXCL keeps us off a file someone else made; a name clash just draws again.
    // Private until complete: others cannot open it while it is written.
    for (int attempt = 0;; ++attempt) {
        std::string candidate = TemporaryName(name);
        FileDescriptor fd(::openat(m_folderFd, candidate.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid()) {
            m_tempName = std::move(candidate);
            const mode_t wanted = Permissions & ~ProcessUmask();
            if (wanted != 0600 && ::fchmod(fd.get(), wanted) != 0) {
                const int error = errno;
                ::unlinkat(m_folderFd, m_tempName.c_str(), 0);
                ThrowCreateError(m_destFileName, error);
            }
            m_stream = std::make_unique<FileStream>(m_destFileName, std::move(fd));
            return;
        }
        if (errno != EEXIST || attempt >= 16) {
            ThrowCreateError(m_destFileName, errno);
        }
    }
}

TOutputFile::~TOutputFile() {
    if (!m_committed) {
        m_stream.reset();
        if (!m_tempName.empty()) {
            ::unlinkat(m_folderFd, m_tempName.c_str(), 0);
        }
    }
}

void TOutputFile::LinkUnderTemporaryName() {
    const std::string name = std::filesystem::path(m_destFileName).filename().string();
    const std::string source = ProcFdPath(m_stream->handle());
    for (int attempt = 0;; ++attempt) {
        std::string candidate = TemporaryName(name);
        if (::linkat(AT_FDCWD, source.c_str(), m_folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_tempName = std::move(candidate);
            return;
        }
        if (errno != EEXIST || attempt >= 16) {
            ThrowCreateError(m_destFileName, errno);
        }
    }
}

void TOutputFile::CommitAs(const std::string& FinalFileName) {
    const std::string name = std::filesystem::path(FinalFileName).filename().string();
    if (m_tempName.empty()) {
        // A new name takes the file in one step; a name in use is replaced by a rename,
        // which never leaves the name missing.
        if (!(m_destExists && FinalFileName == m_destFileName)) {
            const std::string source = ProcFdPath(m_stream->handle());
            if (::linkat(AT_FDCWD, source.c_str(), m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                const int closeError = m_stream->close();
                if (closeError != 0) {
                    ::unlinkat(m_folderFd, name.c_str(), 0);
                    ThrowCreateError(FinalFileName, closeError);
                }
                m_committed = true;
                return;
            }
            if (errno != EEXIST) {
                ThrowCreateError(FinalFileName, errno);
            }
        }
        LinkUnderTemporaryName();
    }
    const int closeError = m_stream->close();
    if (closeError != 0) {
        ThrowCreateError(FinalFileName, closeError);
    }
    if (::renameat(m_folderFd, m_tempName.c_str(), m_folderFd, name.c_str()) != 0) {
        ThrowCreateError(FinalFileName, errno);
    }
    m_committed = true;
}

void UseNamedTemporaryFiles(bool Named) {
    g_namedOnly.store(Named, std::memory_order_relaxed);
}

void RemoveStaleTemporaryFiles(int FolderFd) {
    FileDescriptor fd(::openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const folder = fd.valid() ? ::fdopendir(fd.get()) : nullptr;
    if (folder == nullptr) {
        return;
    }
    fd.release();  // closedir closes it
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = PidOfTemporaryName(entry->d_name);
        if (pid > 0 && pid != self && ::kill(pid, 0) != 0 && errno == ESRCH) {
            ::unlinkat(FolderFd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

}  // namespace larkvault
