#include "core/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "core/files/path_text.h"
#include "io/stream_errors.h"

namespace larkvault {

namespace {

constexpr std::string_view kTempSuffix = ".lvtmp";

// A long destination name must not make the temporary name exceed the file
// system's name limit, so only a prefix of it is kept.
constexpr std::size_t kMaxKeptNameBytes = 200;

// Of a folder removed while its outputs are made, the error says so, not the system's
// misleading reason.
[[noreturn]] void ThrowCreateError(int folderFd, const std::string& fileName, int error) {
    if (IsRemoved(folderFd)) {
        throw EFCreateError(FileErrorText("create", fileName, "Its folder was removed"), error);
    }
    throw EFCreateError(FileErrorText("create", fileName, error), error);
}

std::string TemporaryName(const std::string& name) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%ld.%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(generator()));
    std::string temporary(1, '.');
    temporary.append(name, 0, kMaxKeptNameBytes).append(tag).append(kTempSuffix);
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

// The pid in a temporary name ".NAME.<pid>.<16 hex digits>.lvtmp", or 0.
pid_t PidOfTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kTempSuffix)) {
        return 0;
    }
    name.remove_suffix(kTempSuffix.size());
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
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(digits)));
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
        const pid_t pid = PidOfTemporaryName(entry->d_name);
        if (pid > 0 && pid != self && ::kill(pid, 0) != 0 && errno == ESRCH) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

}  // namespace larkvault
