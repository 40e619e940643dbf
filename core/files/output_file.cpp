#include "core/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "cipher/cipher_errors.h"
#include "log/format.h"

namespace larkvault {

namespace {

std::string CreateErrorText(const std::string& fileName, int error) {
    return FormatText("Cannot create file \"%s\". %s", {fileName, std::strerror(error)});
}

// A long destination name must not make the temporary name exceed the file
// system's name limit, so only a prefix of it is kept.
constexpr std::size_t MaxKeptNameBytes = 200;

std::string RandomTag() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

}  // namespace

TOutputFile::TOutputFile(std::string DestFileName) : m_destFileName(std::move(DestFileName)) {
    const std::filesystem::path dest(m_destFileName);
    const std::string name = dest.filename().string().substr(0, MaxKeptNameBytes);
    // O_EXCL keeps us off a file someone else made; a name clash just draws again.
    // Read access too: removing zero padding reads back what was written.
    for (int attempt = 0;; ++attempt) {
        std::string candidate = (dest.parent_path() / ("." + name + "." + RandomTag() + ".lvtmp")).string();
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_tempFileName = std::move(candidate);
            try {
                m_stream = std::make_unique<FileStream>(m_tempFileName, fd);
            } catch (...) {
                ::close(fd);
                ::unlink(m_tempFileName.c_str());
                throw;
            }
            return;
        }
        if (errno != EEXIST || attempt >= 16) {
            throw EFCreateError(CreateErrorText(m_destFileName, errno));
        }
    }
}

TOutputFile::~TOutputFile() {
    if (!m_committed) {
        m_stream.reset();
        ::unlink(m_tempFileName.c_str());
    }
}

void TOutputFile::CommitAs(const std::string& FinalFileName) {
    m_stream.reset();
    if (::rename(m_tempFileName.c_str(), FinalFileName.c_str()) != 0) {
        throw EFCreateError(CreateErrorText(FinalFileName, errno));
    }
    m_committed = true;
}

void CheckNotSameFile(const FileStream& Source, const std::string& DestFileName) {
    struct stat src {};
    struct stat dest {};
    if (::fstat(Source.handle(), &src) == 0 && ::stat(DestFileName.c_str(), &dest) == 0 &&
        src.st_dev == dest.st_dev && src.st_ino == dest.st_ino) {
        throw EFCreateError(FormatText("Cannot create file \"%s\". It is the source file itself",
                                       {DestFileName}));
    }
}

}  // namespace larkvault
