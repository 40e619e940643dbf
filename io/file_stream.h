#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "io/byte_stream.h"
#include "io/file_descriptor.h"

namespace larkvault {

// A file on disk; errors name the file.
//
// Opened for reading, it is a source: only a regular file is accepted (a FIFO or
// device that took the file's place between listing and reading fails at once
// instead of blocking), and the size, modification and change times seen at
// opening are kept. Reads that end before that size or run past it, and a file
// whose times or size differ after the run (checkUnchanged), raise "changed while
// being read", so that part of a file is never passed off as all of it. A file
// that reports no size (those under /proc) is read to its end when opened, and
// served from memory.
class FileStream final : public ByteStream {
public:
    enum class Mode { Read, Create };
    FileStream(const std::string& fileName, Mode mode);  // raises EFOpenError / EFCreateError
    // Takes over `fd`, a new file open for reading and writing; its errors name
    // `fileName`, the name the file will have when complete.
    FileStream(std::string fileName, FileDescriptor fd);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void seek(std::uint64_t position) override;
    void setSize(std::uint64_t size) override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    bool SlowWrites() const override { return true; }
    bool SlowReads() const override { return !m_content; }

    int Handle() const { return m_fd.get(); }
    const std::string& FileName() const { return m_fileName; }
    // Permission bits of the source (without set-id and sticky bits).
    unsigned Permissions() const { return m_permissions; }
    // Which file the source is, to tell it from a destination named another way.
    dev_t Device() const { return m_device; }
    ino_t Inode() const { return m_inode; }
    // The source's modification time when it was opened.
    const struct timespec& Modified() const { return m_modified; }
    // The content of a source that reports no size, read when it was opened; null
    // for every other file.
    const std::vector<std::uint8_t>* ContentInMemory() const { return m_content ? &*m_content : nullptr; }
    // Raises EStreamError "changed while being read" when the source's size or
    // times are not those seen at opening.
    void CheckUnchanged() const;
    // Closes the file now; returns 0 or the errno of a failed close.
    int Close() { return m_fd.Close(); }

    [[noreturn]] void ThrowChanged() const;

private:
    void OpenSource();

    std::string m_fileName;
    FileDescriptor m_fd;
    std::uint64_t m_position = 0;
    bool m_isSource = false;
    unsigned m_permissions = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::uint64_t m_sourceSize = 0;
    struct timespec m_modified {};
    struct timespec m_changed {};
    std::optional<std::vector<std::uint8_t>> m_content;
};

}  // namespace larkvault
