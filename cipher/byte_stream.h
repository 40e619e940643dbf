#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    virtual bool slowWrites() const { return false; }
};

// A file on disk. Opening for reading denies nothing on Linux; errors name the file.
class FileStream final : public ByteStream {
public:
    enum class Mode { Read, Create };
    FileStream(const std::string& fileName, Mode mode);  // raises EFOpenError / EFCreateError
    // Takes over `fd`, a file open for reading and writing, and closes it when done.
    FileStream(std::string fileName, int fd);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void seek(std::uint64_t position) override;
    void setSize(std::uint64_t size) override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    bool slowWrites() const override { return true; }

    int handle() const { return m_fd; }
    const std::string& fileName() const { return m_fileName; }

private:
    std::string m_fileName;
    int m_fd = -1;
    std::uint64_t m_position = 0;
};

// A growable buffer in memory.
class MemoryStream final : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes);

    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void seek(std::uint64_t position) override;
    void setSize(std::uint64_t size) override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_position = 0;
};

}  // namespace larkvault
