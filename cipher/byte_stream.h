#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cipher/file_descriptor.h"

namespace larkvault {

// A seekable byte stream: what the stream cipher reads from and writes to.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    virtual void seek(std::uint64_t position) = 0;
    virtual void setSize(std::uint64_t size) = 0;

    // Both return how many bytes were moved; fewer than asked means end of stream
    // (read) or a refused write. Failures of the device raise EStreamError.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;

    // True when a write costs much more than copying its bytes (a file: the system
    // finds and fills pages). The stream cipher then writes such an output from a
    // second thread while it reads and transforms the next chunk; the calls on one
    // stream still never overlap.
    virtual bool SlowWrites() const { return false; }
    // The same for reads: when its transform is slow (CBC encryption), the stream cipher
    // then reads such an input ahead, on a thread of its own, while it transforms the
    // chunk before.
    virtual bool SlowReads() const { return false; }
};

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

// A growable buffer in memory. Its bytes are not zero-filled as it grows: bytes that
// the stream cipher is about to overwrite would otherwise be written twice. Growing
// by setSize and writing past the end still fill the new bytes with zeros.
class MemoryStream final : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(const std::vector<std::uint8_t>& bytes);

    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void seek(std::uint64_t position) override;
    void setSize(std::uint64_t size) override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;

    // A copy of the bytes, made on the first call after a change; valid until the
    // stream changes.
    const std::vector<std::uint8_t>& Contents() const;
    // The bytes where they lie, without a copy; valid until the stream changes.
    std::span<const std::uint8_t> Bytes() const { return {m_data.get(), m_size}; }

    // Makes room for `capacity` bytes, so that growing up to there moves no bytes.
    void Reserve(std::size_t capacity);

    // The stream cipher works on the bytes where they lie, instead of copying them
    // through a buffer of its own.
    // The next `count` bytes from the position (fewer at the end), moving past them;
    // valid until the stream changes.
    std::span<const std::uint8_t> ReadInPlace(std::size_t count);
    // Makes the stream `count` bytes longer at the position, which must be its end, and
    // moves past them; the caller fills them (they hold whatever lay there). Valid
    // until the stream's size changes.
    std::uint8_t* AppendInPlace(std::size_t count);

private:
    // Makes the stream `size` bytes long; new bytes are left as they are.
    void Resize(std::size_t size);
    void Changed() { m_contents.reset(); }

    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::uint64_t m_position = 0;
    mutable std::optional<std::vector<std::uint8_t>> m_contents;
};

}  // namespace larkvault
