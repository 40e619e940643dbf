/*
 * Owns one file descriptor and closes it exactly once, whether in the destructor, on
 * move-assignment or through Close. It also turns write errors into EStreamError messages that
 * name the file.
 */
#include "cipher/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cipher/cipher_errors.h"
#include "io/write_all.h"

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
    // EINTR counts as success, since the descriptor is freed either way; any other failure returns
    // its errno.
    return result == 0 || errno == EINTR ? 0 : errno;
}

// With What "write", this gives: Cannot write file "name". followed by the system's text for
// Error.
std::string FileErrorText(const char* What, const std::string& FileName, int Error) {
    return std::string("Cannot ") + What + " file \"" + FileName + "\". " + std::strerror(Error);
}

void WriteAll(int Fd, const void* Buffer, std::size_t Count, std::uint64_t Offset,
              const std::string& FileName) {
    if (const int error = TryWriteAll(Fd, Buffer, Count, Offset)) {
        throw EStreamError(FileErrorText("write", FileName, error), error);
    }
}

}  // namespace larkvault
