/*
 * FileStream wraps an owned POSIX file descriptor as a byte stream that keeps its own position.
 * Reads and writes go through pread and pwrite at that position, so the kernel's file offset is
 * never used and seek only stores a number. The constructor either opens an existing file for
 * reading or creates or truncates one for reading and writing. Open failures raise EFOpenError or
 * EFCreateError, and later I/O failures raise EStreamError, each with a message built by describe.
 * The destructor closes the descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "cipher/byte_stream.h"
#include "cipher/cipher_errors.h"

namespace larkvault {
namespace {

// Builds the message from the action, the quoted file name and the system text for the error
// number, e.g. Cannot read file "a.bin". followed by strerror's text.
std::string describe(const char* what, const std::string& fileName, int error)
{
    return std::string(what) + " \"" + fileName + "\". " + std::strerror(error);
}

// Above this size, reading ahead is worth a call; below it, the file is read in one go.
constexpr off_t ReadAheadFrom = 1 << 20;

}  // namespace

FileStream::FileStream(const std::string& fileName, Mode mode) : m_fileName(fileName)
{
    if (mode == Mode::Read) {
        m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            throw EFOpenError(describe("Cannot open file", fileName, errno));
        }
        // A folder opens fine for reading on Linux but fails on the first read; say so now.
        struct stat info {};
        // If fstat fails, the folder check is skipped and info stays zeroed, so st_size is 0 and
        // no read-ahead advice is given. The descriptor is closed here because a throwing
        // constructor never runs the destructor.
        if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw EFOpenError(describe("Cannot open file", fileName, EISDIR));
        }
        // Sources are read once from start to end: let the kernel read further ahead.
        if (info.st_size > ReadAheadFrom) {
            ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    } else {
        // Read access too: removing zero padding reads back what was written.
        m_fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            throw EFCreateError(describe("Cannot create file", fileName, errno));
        }
    }
}

// Takes over a descriptor that is already open; it is not checked, and the destructor closes it.
FileStream::FileStream(std::string fileName, int fd) : m_fileName(std::move(fileName)), m_fd(fd) {}

FileStream::~FileStream()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// The size is asked of the file on each call, so it follows writes and setSize done since; it does
// not depend on the position.
std::uint64_t FileStream::size() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        throw EStreamError(describe("Cannot read the size of file", m_fileName, errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint64_t FileStream::position() const
{
    return m_position;
}

// No I/O happens and any value is accepted: a read past the end returns 0, and a write past the
// end grows the file, the gap reading back as zeros.
void FileStream::seek(std::uint64_t position)
{
    m_position = position;
}

void FileStream::setSize(std::uint64_t size)
{
    // Shrinks the file or zero-extends it; the position is left as it was and may now lie past the
    // end.
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        throw EStreamError(describe("Cannot change the size of file", m_fileName, errno));
    }
}

std::size_t FileStream::read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues at m_position + done until
    // count bytes are read or the file ends.
    while (done < count) {
        const ssize_t n = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(m_position + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EStreamError(describe("Cannot read file", m_fileName, errno));
        }
        // End of file: the loop stops short and the smaller count tells the caller.
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    m_position += done;
    return done;
}

std::size_t FileStream::write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(m_fd, bytes + done, count - done, static_cast<off_t>(m_position + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EStreamError(describe("Cannot write file", m_fileName, errno));
        }
        // The position moves by count only when every byte was written; an error throws before the
        // position changes.
        done += static_cast<std::size_t>(n);
    }
    m_position += done;
    return done;
}

}  // namespace larkvault
