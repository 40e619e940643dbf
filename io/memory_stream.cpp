/*
 * Keeps the bytes in a raw array with a separate size and capacity. Resize is the one path that
 * changes the size: it grows the capacity through Reserve and drops the cached Contents copy.
 * Reads go through ReadInPlace, so both advance the position the same way. Resize leaves new bytes
 * as they lay, so setSize and write zero the gaps themselves.
 */
#include "io/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace larkvault {

MemoryStream::MemoryStream(const std::vector<std::uint8_t>& bytes) {
    Resize(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
    }
}

std::uint64_t MemoryStream::size() const {
    return m_size;
}

std::uint64_t MemoryStream::position() const {
    return m_position;
}

void MemoryStream::seek(std::uint64_t position) {
    m_position = position;
}

// Only growth is zeroed: growing from 4 to 10 bytes zeroes bytes 4 to 9. Shrinking keeps the
// capacity and the bytes beyond the size.
void MemoryStream::setSize(std::uint64_t size) {
    const std::size_t old = m_size;
    Resize(static_cast<std::size_t>(size));
    if (m_size > old) {
        std::memset(m_data.get() + old, 0, m_size - old);
    }
}

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
    const std::span<const std::uint8_t> bytes = ReadInPlace(count);
    if (!bytes.empty()) {
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    return bytes.size();
}

std::size_t MemoryStream::write(const void* buffer, std::size_t count) {
    // With size 4 and position 10, setSize(10) zeroes bytes 4 to 9 and the new bytes land from 10
    // on.
    if (m_position > m_size) {
        setSize(m_position);  // writing past the end fills the gap with zeros
    }
    const auto from = static_cast<std::size_t>(m_position);
    // The max keeps the size when a write overwrites bytes inside the stream and ends before its
    // end.
    Resize(std::max(m_size, from + count));
    if (count > 0) {
        std::memcpy(m_data.get() + from, buffer, count);
    }
    m_position += count;
    return count;
}

const std::vector<std::uint8_t>& MemoryStream::Contents() const {
    if (!m_contents) {
        const std::span<const std::uint8_t> bytes = Bytes();
        m_contents.emplace(bytes.begin(), bytes.end());
    }
    return *m_contents;
}

void MemoryStream::Reserve(std::size_t capacity) {
    if (capacity <= m_capacity) {
        return;
    }
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (m_size > 0) {
        std::memcpy(data.get(), m_data.get(), m_size);
    }
    m_data = std::move(data);
    m_capacity = capacity;
}

std::span<const std::uint8_t> MemoryStream::ReadInPlace(std::size_t count) {
    // A position at or past the end yields an empty span and leaves the position where it is.
    if (m_position >= m_size) {
        return {};
    }
    const auto from = static_cast<std::size_t>(m_position);
    // With size 10, position 7 and count 8, this gives 3 bytes, and the position becomes 10.
    const std::size_t n = std::min(count, m_size - from);
    m_position += n;
    return {m_data.get() + from, n};
}

std::uint8_t* MemoryStream::AppendInPlace(std::size_t count) {
    if (m_position != m_size) {
        throw std::logic_error("MemoryStream::AppendInPlace away from the end");
    }
    const std::size_t from = m_size;
    // The new bytes are not zeroed here, unlike setSize and write.
    Resize(from + count);
    m_position += count;
    return m_data.get() + from;
}

void MemoryStream::Resize(std::size_t size) {
    if (size > m_capacity) {
        // Doubling keeps the bytes moved by a run of appends in proportion to their number.
        Reserve(std::max(size, m_capacity * 2));
    }
    m_size = size;
    Changed();
}

}  // namespace larkvault
