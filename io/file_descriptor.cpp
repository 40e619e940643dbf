/*
 * Closes owned descriptors and builds the file error texts. release() clears the owner before
 * closing, so the object never keeps a number the system has freed. WriteAll turns a nonzero
 * result from TryWriteAll into an EStreamError that carries FileErrorText's message.
 */
#include "io/file_descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/stream_errors.h"
#include "io/write_all.h"

namespace larkvault {

FileDescriptor::~FileDescriptor() {
    Close();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, moving an object onto itself would close the descriptor it is about to
    // take back.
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
    // EINTR counts as success, since the descriptor is gone either way and a retry could close a
    // number already reused.
    return result == 0 || errno == EINTR ? 0 : errno;
}

bool IsRemoved(int fd) {
    struct stat info {};
    // A failed fstat reports false.
    return ::fstat(fd, &info) == 0 && info.st_nlink == 0;
}

std::string FileErrorText(const char* what, const std::string& FileName, int error) {
    return FileErrorText(what, FileName, std::string_view(std::strerror(error)));
}

std::string FileErrorText(const char* what, const std::string& FileName, std::string_view reason) {
    return std::string("Cannot ") + what + " file \"" + FileName + "\". " + std::string(reason);
}

void WriteAll(int fd, const void* buffer, std::size_t count, std::uint64_t offset,
              const std::string& FileName) {
    if (const int error = TryWriteAll(fd, buffer, count, offset)) {
        throw EStreamError(FileErrorText("write", FileName, error), error);
    }
}

}  // namespace larkvault
