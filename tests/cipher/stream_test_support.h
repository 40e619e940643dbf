#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/aes_stream.h"
#include "cipher/aes_stream_runners.h"
#include "io/memory_stream.h"

namespace larkvault::test {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::mt19937& random, std::size_t count);

// One combination of cipher settings with a password and an IV text.
struct CipherSettings {
    TKeySize keySize = TKeySize::AES128;
    TChainingMode mode = TChainingMode::CBC;
    TPaddingMode padding = TPaddingMode::PKCS7Padding;
    TKeyEncoding encoding = TKeyEncoding::UTF8;
    std::string password = "correct horse";
    std::string iv = "A1b2C3d4E5f6G7h8";

    std::string Describe() const;
};

// Every key size, mode and padding.
std::vector<CipherSettings> AllSettings();

Bytes EncryptBytes(const Bytes& plain, const CipherSettings& settings,
                   const TAESProgressEvent& onProgress = {});
Bytes DecryptBytes(const Bytes& cipher, const CipherSettings& settings,
                   const TAESProgressEvent& onProgress = {});

// Records the progress calls and can cancel or throw at a chosen call (0 = the first).
class ProgressRecorder {
public:
    static constexpr int kNever = -1;
    explicit ProgressRecorder(int cancelAtCall = kNever, int throwAtCall = kNever)
        : m_cancelAt(cancelAtCall), m_throwAt(throwAtCall) {}

    TAESProgressEvent Event();

    std::vector<std::int64_t> positions;
    std::vector<std::int64_t> maxima;
    bool cancelWasFalseAtFirstCall = false;

private:
    int m_cancelAt;
    int m_throwAt;
};

// What a callback throws in the tests, to see it pass through unchanged.
struct CallbackFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A memory stream whose reads deliver at most `readLimit` bytes in total, whose writes
// accept at most `writeLimit` bytes in total, and which can throw instead of coming up
// short. It poses as a device, so the cipher writes it behind and, under CBC encryption,
// reads it ahead, on threads of their own.
class LimitedStream final : public ByteStream {
public:
    enum class Failure { ShortCount, Throw };
    LimitedStream(Bytes bytes, std::uint64_t readLimit, std::uint64_t writeLimit, Failure failure)
        : m_inner(std::move(bytes)), m_readLeft(readLimit), m_writeLeft(writeLimit), m_failure(failure) {}

    std::uint64_t size() const override { return m_inner.size(); }
    std::uint64_t position() const override { return m_inner.position(); }
    void seek(std::uint64_t position) override { m_inner.seek(position); }
    void setSize(std::uint64_t size) override { m_inner.setSize(size); }
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    bool SlowWrites() const override { return true; }
    bool SlowReads() const override { return true; }

    const Bytes& Contents() const { return m_inner.Contents(); }

private:
    MemoryStream m_inner;
    std::uint64_t m_readLeft;
    std::uint64_t m_writeLeft;
    Failure m_failure;
};

// A stream of `size` zero bytes that holds none of them.
class ZeroStream final : public ByteStream {
public:
    explicit ZeroStream(std::uint64_t size) : m_size(size) {}
    std::uint64_t size() const override { return m_size; }
    std::uint64_t position() const override { return m_position; }
    void seek(std::uint64_t position) override { m_position = position; }
    void setSize(std::uint64_t size) override { m_size = size; }
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void*, std::size_t) override {
        throw std::logic_error("ZeroStream is read-only");
    }

private:
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
};

// OpenSSL's EVP without padding: the independent oracle.
Bytes OpensslCrypt(bool encrypt, TKeySize keySize, TChainingMode mode, const Bytes& key, const Bytes& iv,
                   const Bytes& data);

// The key and IV blocks the settings should give, built here without the engine.
Bytes ExpectedKeyBlock(const Bytes& passwordBytes, TKeySize keySize);
Bytes ExpectedIVBlock(const std::string& ivText);

// Large inputs cross several chunk boundaries.
inline constexpr std::size_t kLargeInputBytes = 3 * 16 * kStreamChunkBlocks;

}  // namespace larkvault::test
