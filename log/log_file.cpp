// The log's file work: where the file lives, opening it, moving a full file aside
// and appending lines. Every function here runs under the log's lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "io/write_all.h"
#include "log/log.h"

namespace larkvault {

namespace {

constexpr std::string_view kLogExtension = ".log";
constexpr int kMaxArchiveNumber = 99;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A name we cannot check counts as taken, so it is never overwritten.
bool PathTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

}  // namespace

std::string TLog::ResolveLogDir() const {
    std::string dir = m_logDir;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) {
        dir.pop_back();
    }
    return dir.empty() ? std::string("logs") : dir;
}

void TLog::CloseStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_fileName.clear();
    m_fileDate.clear();
}

void TLog::EnsureStream(const std::string& date) {
    if (m_fd >= 0 && m_fileDate == date) {
        return;
    }
    CloseStream();
    const std::string dir = ResolveLogDir();
    std::error_code error;
    // A folder that cannot be made shows up as a failed open just below.
    std::filesystem::create_directories(dir, error);
    const std::string name = dir + "/larkvault-" + date + std::string(kLogExtension);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    m_fd = fd;
    m_fileName = name;
    m_fileDate = date;
}

void TLog::RotateIfTooLarge() {
    const std::int64_t maxSize = m_maxFileSize.load();
    if (m_fd < 0 || maxSize <= 0) {
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || info.st_size <= maxSize) {
        return;
    }
    const std::string name = m_fileName;
    CloseStream();
    if (name.empty()) {
        return;
    }
    std::string base = name;
    if (base.ends_with(kLogExtension)) {
        base.resize(base.size() - kLogExtension.size());
    }
    for (int number = 1; number <= kMaxArchiveNumber; ++number) {
        const std::string archive = base + "." + std::to_string(number) + std::string(kLogExtension);
        if (!PathTaken(archive)) {
            std::rename(name.c_str(), archive.c_str());
            return;
        }
    }
    ::unlink(name.c_str());
}

void TLog::WriteUtf8(std::string_view text) {
    if (m_fd < 0 || text.empty()) {
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        return;
    }
    // Messages are UTF-8 already. The mark and the line go out in one write, so a
    // reader never sees a mark without its line.
    std::string data;
    if (info.st_size == 0) {
        data.append(kByteOrderMark);
    }
    data.append(text);
    // A line the disk refuses is lost: the log has nowhere to report it.
    TryWriteAll(m_fd, data.data(), data.size());
}

}  // namespace larkvault
