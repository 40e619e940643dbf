/*
 * Reads a small regular file whole into a string, held to a byte limit. Open, fstat and read
 * failures become ESmallFileError with the system's reason. A missing file, or a missing folder on
 * its path, gives no value instead.
 */
#include "io/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/file_descriptor.h"

namespace larkvault {

namespace {

ESmallFileError SystemError(int error) {
    return ESmallFileError(std::strerror(error), false);
}

ESmallFileError TooLargeError(std::uint64_t maxBytes) {
    // The limit is shown in whole MiB, rounded down, so a limit of 1.5 MiB reads "1 MiB".
    return ESmallFileError("it is larger than " + std::to_string(maxBytes / 1024 / 1024) + " MiB", true);
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::string& fileName, std::uint64_t maxBytes) {
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        throw SystemError(errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        throw SystemError(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw SystemError(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ESmallFileError("it is not a regular file", false);
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        throw TooLargeError(maxBytes);
    }
    // The size can change while the file is read; never take more than the limit.
    const auto limit = static_cast<std::size_t>(maxBytes);
    // One byte more than the size seen by fstat: a 100-byte file ends with a read of 0 into the
    // spare byte, while a file that grew fills it and makes the buffer grow.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // The buffer is capped at limit + 1, so filling it proves the file is over the limit.
            // With maxBytes 100 and 101 bytes read, this raises.
            if (bytes.size() > limit) {
                throw TooLargeError(maxBytes);
            }
            bytes.resize(std::min(2 * bytes.size(), limit + 1));
        }
        const ssize_t count = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (count > 0) {
            used += static_cast<std::size_t>(count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            throw SystemError(errno);
        }
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace larkvault
