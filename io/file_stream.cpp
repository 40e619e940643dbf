#include "io/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "io/stream_errors.h"

namespace larkvault {
namespace {

// Above this size, reading ahead is worth a call; below it, the file is read in one go.
constexpr off_t kReadAheadFrom = 1 << 20;

// A file that reports no size is read into memory; files of that kind (/proc,
// /sys) are small, and one that is not must not fill the memory.
constexpr std::size_t kMaxSizelessContent = std::size_t{64} << 20;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileStream::FileStream(const std::string& fileName, Mode mode) : m_fileName(fileName) {
    if (mode == Mode::Read) {
        OpenSource();
        return;
    }
    // Read access too: removing zero padding reads back what was written.
    m_fd = FileDescriptor(::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!m_fd.Valid()) {
        const int error = errno;
        throw EFCreateError(FileErrorText("create", fileName, error), error);
    }
}

FileStream::FileStream(std::string fileName, FileDescriptor fd)
    : m_fileName(std::move(fileName)), m_fd(std::move(fd)) {}

void FileStream::OpenSource() {
    m_isSource = true;
    // Non-blocking: a FIFO put in the file's place would otherwise wait for a writer.
    m_fd = FileDescriptor(::open(m_fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!m_fd.Valid()) {
        const int error = errno;
        throw EFOpenError(FileErrorText("open", m_fileName, error), error);
    }
    struct stat info {};
    if (::fstat(m_fd.get(), &info) != 0) {
        const int error = errno;
        throw EFOpenError(FileErrorText("open", m_fileName, error), error);
    }
    if (S_ISDIR(info.st_mode)) {
        throw EFOpenError(FileErrorText("open", m_fileName, EISDIR), EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(FileErrorText("open", m_fileName, "It is not a regular file"), EINVAL);
    }
    m_permissions = info.st_mode & 0777;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_sourceSize = static_cast<std::uint64_t>(info.st_size);
    m_modified = info.st_mtim;
    m_changed = info.st_ctim;
    // Sources are read once from start to end: let the kernel read further ahead.
    if (info.st_size > kReadAheadFrom) {
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    if (info.st_size != 0) {
        return;
    }
    // Size 0: empty, or a file that only knows its content once it is read.
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::pread(m_fd.get(), chunk, sizeof chunk, static_cast<off_t>(content.size()));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            throw EFOpenError(FileErrorText("read", m_fileName, error), error);
        }
        if (n == 0) {
            break;
        }
        if (content.size() + static_cast<std::size_t>(n) > kMaxSizelessContent) {
            throw EFOpenError(
                FileErrorText("read", m_fileName, "It reports no size and holds more than 64 MiB"), EFBIG);
        }
        content.insert(content.end(), chunk, chunk + n);
    }
    if (!content.empty()) {
        m_sourceSize = content.size();
        m_content = std::move(content);
    }
}

std::uint64_t FileStream::size() const {
    if (m_isSource) {
        return m_sourceSize;
    }
    struct stat info {};
    if (::fstat(m_fd.get(), &info) != 0) {
        const int error = errno;
        throw EStreamError(FileErrorText("read the size of", m_fileName, error), error);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint64_t FileStream::position() const {
    return m_position;
}

void FileStream::seek(std::uint64_t position) {
    m_position = position;
}

void FileStream::setSize(std::uint64_t size) {
    if (::ftruncate(m_fd.get(), static_cast<off_t>(size)) != 0) {
        const int error = errno;
        throw EStreamError(FileErrorText("change the size of", m_fileName, error), error);
    }
}

void FileStream::ThrowChanged() const {
    throw EStreamError(FileErrorText("read", m_fileName, "It changed while being read"));
}

void FileStream::CheckUnchanged() const {
    if (!m_isSource || m_content) {
        return;
    }
    struct stat info {};
    if (::fstat(m_fd.get(), &info) != 0) {
        const int error = errno;
        throw EStreamError(FileErrorText("read", m_fileName, error), error);
    }
    if (static_cast<std::uint64_t>(info.st_size) != m_sourceSize || !SameTime(info.st_mtim, m_modified) ||
        !SameTime(info.st_ctim, m_changed)) {
        ThrowChanged();
    }
}

std::size_t FileStream::read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (m_content) {
        const std::size_t from = std::min<std::uint64_t>(m_position, m_content->size());
        const std::size_t n = std::min(count, m_content->size() - from);
        std::memcpy(bytes, m_content->data() + from, n);
        m_position += n;
        return n;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd.get(), bytes + done, count - done, static_cast<off_t>(m_position + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            throw EStreamError(FileErrorText("read", m_fileName, error), error);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (m_isSource) {
        // A source ends where it ended when it was opened, or it has changed.
        const std::uint64_t end = m_position + done;
        if (end > m_sourceSize || (done < count && end < m_sourceSize)) {
            ThrowChanged();
        }
    }
    m_position += done;
    return done;
}

std::size_t FileStream::write(const void* buffer, std::size_t count) {
    WriteAll(m_fd.get(), buffer, count, m_position, m_fileName);
    m_position += count;
    return count;
}

}  // namespace larkvault
