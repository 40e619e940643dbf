#include "core/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "core/files/path_text.h"
#include "core/files/temporary_names.h"
#include "io/stream_errors.h"

namespace larkvault {

namespace {

// Another machine's or container's temporary file is left this long, in seconds,
// since its last write: its pid says nothing here, and no run leaves a file it
// writes untouched so long.
constexpr time_t kForeignTemporaryLifetime = 24 * 60 * 60;

// Of a folder removed while its outputs are made, the error says so, not the system's
// misleading reason.
[[noreturn]] void ThrowCreateError(int folderFd, const std::string& fileName, int error) {
    if (IsRemoved(folderFd)) {
        throw EFCreateError(FileErrorText("create", fileName, "Its folder was removed"), error);
    }
    throw EFCreateError(FileErrorText("create", fileName, error), error);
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

// Nameless files are made only where they can be linked in: through /proc when
// AT_EMPTY_PATH is refused.
bool CanLinkAnonymousFiles() {
    static const bool kAvailable = ::access("/proc/self/fd", X_OK) == 0;
    return kAvailable && !g_namedOnly.load(std::memory_order_relaxed);
}

// Links the nameless file fd into folderFd as name; 0 or the errno. AT_EMPTY_PATH
// takes the file straight from its descriptor, which the kernel allows a process
// with CAP_DAC_READ_SEARCH (and, since Linux 6.10, the one that opened the file);
// otherwise the file's /proc entry serves, at the price of a longer path lookup.
int LinkAnonymousFile(int fd, int folderFd, const char* name) {
    static std::atomic<bool> emptyPathWorks{true};
    if (emptyPathWorks.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0) {
            return 0;
        }
        if (errno != ENOENT && errno != EPERM) {
            return errno;
        }
    }
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, source.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) != 0) {
        return errno;
    }
    emptyPathWorks.store(false, std::memory_order_relaxed);
    return 0;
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

// Whether the pid of a temporary name of this machine and namespace names no process.
bool IsDeadHere(pid_t pid, pid_t self) {
    return pid > 0 && pid != self && ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool LeftLongAgo(int folderFd, const char* name) {
    struct stat info {};
    return ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_mtime < ::time(nullptr) - kForeignTemporaryLifetime;
}

}  // namespace

TOutputFile::TOutputFile(std::shared_ptr<const FileDescriptor> folder, std::string DestFileName,
                         const FileStream& source, bool keepSourceTime)
    : m_folder(std::move(folder)),
      m_folderFd(m_folder->get()),
      m_destFileName(std::move(DestFileName)),
      m_sourceDevice(source.Device()),
      m_sourceInode(source.Inode()) {
    if (keepSourceTime) {
        // As the source was when it was opened: a source that changes after that
        // fails its row when it is read.
        m_sourceModified = source.Modified();
    }
    const unsigned permissions = source.Permissions();
    if (CanLinkAnonymousFiles()) {
        // Read access too: removing zero padding reads back what was written. The
        // mode is applied with the umask, as for any new file.
        FileDescriptor fd(::openat(m_folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, permissions));
        if (fd.Valid()) {
            m_stream = std::make_unique<FileStream>(m_destFileName, std::move(fd));
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            ThrowCreateError(m_folderFd, m_destFileName, errno);
        }
    }
    SweepOnce(m_folderFd);
    CreateNamed(permissions);
}

void TOutputFile::CreateNamed(unsigned permissions) {
    const std::string name(FileNameOfPath(m_destFileName));
    // O_EXCL keeps us off a file someone else made; a name clash just draws again.
    // Private until complete: others cannot open it while it is written.
    for (int attempt = 0;; ++attempt) {
        std::string candidate = TemporaryName(name);
        FileDescriptor fd(::openat(m_folderFd, candidate.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Valid()) {
            m_tempName = std::move(candidate);
            const mode_t wanted = permissions & ~ProcessUmask();
            if (wanted != 0600 && ::fchmod(fd.get(), wanted) != 0) {
                const int error = errno;
                ::unlinkat(m_folderFd, m_tempName.c_str(), 0);
                ThrowCreateError(m_folderFd, m_destFileName, error);
            }
            m_stream = std::make_unique<FileStream>(m_destFileName, std::move(fd));
            return;
        }
        if (errno != EEXIST || attempt >= 16) {
            ThrowCreateError(m_folderFd, m_destFileName, errno);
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
    SweepOnce(m_folderFd);
    const std::string name(FileNameOfPath(m_destFileName));
    for (int attempt = 0;; ++attempt) {
        std::string candidate = TemporaryName(name);
        const int error = LinkAnonymousFile(m_stream->Handle(), m_folderFd, candidate.c_str());
        if (error == 0) {
            m_tempName = std::move(candidate);
            return;
        }
        if (error != EEXIST || attempt >= 16) {
            ThrowCreateError(m_folderFd, m_destFileName, error);
        }
    }
}

void TOutputFile::RefuseSource(const std::string& finalFileName, const std::string& name) const {
    struct stat dest {};
    if (::fstatat(m_folderFd, name.c_str(), &dest, 0) == 0 && dest.st_dev == m_sourceDevice &&
        dest.st_ino == m_sourceInode) {
        throw EFCreateError(FileErrorText("create", finalFileName, "It is the source file itself"));
    }
}

// On the open file, before it has its final name: the name never shows the time
// of the writing, and nothing writes to the file after this.
void TOutputFile::TakeSourceTime() {
    if (!m_sourceModified) {
        return;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, *m_sourceModified};
    // A file system that keeps no such times (or refuses them) still gets the
    // output: its content is what the user asked for, the date is a courtesy.
    ::futimens(m_stream->Handle(), times);
}

void TOutputFile::CommitAs(const std::string& finalFileName) {
    const std::string name(FileNameOfPath(finalFileName));
    TakeSourceTime();
    if (m_tempName.empty()) {
        // A new name takes the file in one step; a name in use is replaced by a rename,
        // which never leaves the name missing.
        const int error = LinkAnonymousFile(m_stream->Handle(), m_folderFd, name.c_str());
        if (error == 0) {
            const int closeError = m_stream->Close();
            if (closeError != 0) {
                ::unlinkat(m_folderFd, name.c_str(), 0);
                ThrowCreateError(m_folderFd, finalFileName, closeError);
            }
            m_committed = true;
            return;
        }
        if (error != EEXIST) {
            ThrowCreateError(m_folderFd, finalFileName, error);
        }
        RefuseSource(finalFileName, name);
        LinkUnderTemporaryName();
    } else {
        RefuseSource(finalFileName, name);
    }
    const int closeError = m_stream->Close();
    if (closeError != 0) {
        ThrowCreateError(m_folderFd, finalFileName, closeError);
    }
    if (::renameat(m_folderFd, m_tempName.c_str(), m_folderFd, name.c_str()) != 0) {
        ThrowCreateError(m_folderFd, finalFileName, errno);
    }
    m_committed = true;
}

void UseNamedTemporaryFiles(bool named) {
    g_namedOnly.store(named, std::memory_order_relaxed);
}

void RemoveStaleTemporaryFiles(int folderFd) {
    FileDescriptor fd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const folder = fd.Valid() ? ::fdopendir(fd.get()) : nullptr;
    if (folder == nullptr) {
        return;
    }
    fd.release();  // closedir closes it
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<TTemporaryNameParts> parts = ParseTemporaryName(entry->d_name);
        if (parts && (parts->Tag == OwnTemporaryTag() ? IsDeadHere(parts->Pid, self)
                                                      : LeftLongAgo(folderFd, entry->d_name))) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

}  // namespace larkvault
