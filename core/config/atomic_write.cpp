#include "core/config/atomic_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "io/write_all.h"

namespace larkvault {

namespace {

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
    const bool written = KeepPermissions(fd, fileName) &&
                         TryWriteAll(fd, content.data(), content.size()) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(tempName.data(), fileName.c_str()) == 0) {
        return true;
    }
    ::unlink(tempName.data());
    return false;
}

}  // namespace larkvault
