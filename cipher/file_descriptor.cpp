#include "cipher/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cipher/cipher_errors.h"

namespace larkvault {

FileDescriptor::~FileDescriptor() {
    Close();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int FileDescriptor::Close() {
    if (m_fd < 0) {
        return 0;
    }
    // Linux frees the descriptor even when close fails; it is never closed twice.
    const int result = ::close(release());
    return result == 0 || errno == EINTR ? 0 : errno;
}

std::string FileErrorText(const char* What, const std::string& FileName, int Error) {
    return std::string("Cannot ") + What + " file \"" + FileName + "\". " + std::strerror(Error);
}

void WriteAll(int Fd, const void* Buffer, std::size_t Count, std::uint64_t Offset,
              const std::string& FileName) {
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    std::size_t done = 0;
    while (done < Count) {
        const ssize_t n = ::pwrite(Fd, bytes + done, Count - done, static_cast<off_t>(Offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            throw EStreamError(FileErrorText("write", FileName, error), error);
        }
        if (n == 0) {
            // A write that takes nothing and names no reason: the device is full.
            throw EStreamError(FileErrorText("write", FileName, ENOSPC), ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace larkvault
