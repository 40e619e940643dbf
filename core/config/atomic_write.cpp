#include "core/config/atomic_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace larkvault {

namespace {

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Copies the permission bits of an existing target so that replacing a file
// neither opens it to others nor locks its owner out.
bool KeepPermissions(int fd, const std::string& fileName) {
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) != 0) {
        return errno == ENOENT;
    }
    return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& fileName, std::string_view content) {
    const std::string pattern = fileName + ".tmp-XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        return false;
    }
    const bool written = KeepPermissions(fd, fileName) && WriteAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(tempName.data(), fileName.c_str()) == 0) {
        return true;
    }
    ::unlink(tempName.data());
    return false;
}

}  // namespace larkvault
