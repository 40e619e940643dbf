/*
 * MemoryStream keeps the whole stream in a byte vector with a separate position and follows the
 * same rules as the file stream: seek is free and may pass the end, a read there returns nothing,
 * and a write there zero-fills the gap. ReadInPlace and AppendInPlace hand out the vector's own
 * storage so a caller can skip a copy. Any later call that resizes the vector may invalidate what
 * they returned.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "cipher/byte_stream.h"

namespace larkvault {

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

std::uint64_t MemoryStream::size() const {
    return m_bytes.size();
}

std::uint64_t MemoryStream::position() const {
    return m_position;
}

void MemoryStream::seek(std::uint64_t position) {
    m_position = position;
}

void MemoryStream::setSize(std::uint64_t size) {
    m_bytes.resize(size);
}

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
    if (m_position >= m_bytes.size()) {
        return 0;
    }
    // Position is below size here, so this cannot underflow; e.g. size 10, position 7, count 5
    // gives n = 3.
    const std::size_t available = m_bytes.size() - m_position;
    const std::size_t n = std::min(count, available);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

std::size_t MemoryStream::write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (m_position > m_bytes.size()) {
        m_bytes.resize(m_position);  // writing past the end fills the gap with zeros
    }
    // Bytes up to the current end are overwritten and the rest appended; e.g. size 10, position 8,
    // count 5 overwrites 2 bytes and appends 3, leaving size 13 and position 13.
    const std::size_t overwrite = std::min<std::size_t>(count, m_bytes.size() - m_position);
    if (overwrite > 0) {
        std::memcpy(m_bytes.data() + m_position, bytes, overwrite);
    }
    // Appending copies once instead of zero-filling first.
    m_bytes.insert(m_bytes.end(), bytes + overwrite, bytes + count);
    m_position += count;
    return count;
}

// Returns a view into the stream's own bytes, not a copy, and advances past them; past the end it
// returns an empty span.
std::span<const std::uint8_t> MemoryStream::ReadInPlace(std::size_t count) {
    if (m_position >= m_bytes.size()) {
        return {};
    }
    const std::size_t from = m_position;
    const std::size_t n = std::min<std::size_t>(count, m_bytes.size() - from);
    m_position += n;
    return {m_bytes.data() + from, n};
}

std::uint8_t* MemoryStream::AppendInPlace(std::size_t count) {
    // Only valid at the end, so the new room never overlaps bytes already there.
    if (m_position != m_bytes.size()) {
        throw std::logic_error("MemoryStream::AppendInPlace away from the end");
    }
    const std::size_t from = m_bytes.size();
    // resize zero-fills the new bytes; the caller writes them through the returned pointer.
    m_bytes.resize(from + count);
    m_position += count;
    return m_bytes.data() + from;
}

}  // namespace larkvault
