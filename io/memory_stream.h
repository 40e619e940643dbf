#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io/byte_stream.h"

namespace larkvault {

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
