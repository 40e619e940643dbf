/*
 * Loops write or pwrite until every byte has gone out, moving the pointer and the pwrite offset on
 * by whatever each call took.
 */
#include "io/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace larkvault {

int TryWriteAll(int fd, const void* buffer, std::size_t count, std::optional<std::uint64_t> offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = offset
                              ? ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(*offset + done))
                              : ::write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            // A write that takes nothing and names no reason: the device is full.
            return ENOSPC;
        }
        // For example, with count 10 and a first call that takes 4, the next call writes 6 bytes
        // from bytes+4 at offset+4.
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace larkvault
