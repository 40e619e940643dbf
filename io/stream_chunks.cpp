#include "io/stream_chunks.h"

#include <algorithm>
#include <span>

#include "io/secure_buffer.h"

namespace larkvault {

StreamChunks::StreamChunks(ByteStream& in, std::uint64_t inputBytes, ByteStream& out,
                           std::uint64_t outputBytes, std::size_t chunkBytes, bool slowTransform)
    : m_in(in) {
    if (&in != &out) {
        m_memoryIn = dynamic_cast<MemoryStream*>(&in);
        m_memoryOut = dynamic_cast<MemoryStream*>(&out);
        // Bytes past the position are overwritten only as far as the run gets, which
        // the buffered writes do.
        if (m_memoryOut != nullptr && m_memoryOut->position() != m_memoryOut->size()) {
            m_memoryOut = nullptr;
        }
    }
    if (m_memoryOut != nullptr) {
        m_committedEnd = m_memoryOut->position();
        // The chunks' room adds up to `outputBytes`: the output grows once, to its final size.
        m_memoryOut->Reserve(static_cast<std::size_t>(m_committedEnd + outputBytes));
        return;
    }
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(outputBytes, chunkBytes));
    // Reading ahead of the transform and writing behind it pay for slow devices when
    // there is more than one chunk; they need the output to be another stream than the
    // input, as both move through the streams at once.
    const bool apart = &in != &out;
    const bool readAhead =
        apart && slowTransform && m_memoryIn == nullptr && in.SlowReads() && inputBytes > chunkBytes;
    const bool writeBehind = apart && out.SlowWrites() && outputBytes > chunkBytes;
    m_pipeline.emplace(in, inputBytes, out, bytes, readAhead, writeBehind);
}

StreamChunks::~StreamChunks() {
    DropUncommitted();
}

std::size_t StreamChunks::Next(std::size_t bytes, std::size_t capacity) {
    if (m_memoryOut != nullptr) {
        DropUncommitted();
        m_chunkStart = m_committedEnd;
        m_target = m_memoryOut->AppendInPlace(capacity);
        if (m_memoryIn == nullptr) {
            m_source = m_target;
            return bytes > 0 ? m_in.read(m_target, bytes) : 0;
        }
    } else {
        const std::size_t got = m_pipeline->Next(m_memoryIn != nullptr ? 0 : bytes);
        m_target = m_pipeline->Buffer();
        if (m_memoryIn == nullptr) {
            m_source = m_target;
            return got;
        }
    }
    const std::span<const std::uint8_t> read = m_memoryIn->ReadInPlace(bytes);
    m_source = read.data();
    return read.size();
}

void StreamChunks::Commit(const std::uint8_t* data, std::size_t bytes) {
    if (m_memoryOut != nullptr) {
        m_committedEnd = m_chunkStart + static_cast<std::uint64_t>(data - m_target) + bytes;
        return;
    }
    m_pipeline->Write(data, bytes);
}

void StreamChunks::Finish() {
    if (m_memoryOut != nullptr) {
        DropUncommitted();
        return;
    }
    m_pipeline->Finish();
}

void StreamChunks::DropUncommitted() {
    if (m_memoryOut != nullptr && m_memoryOut->size() > m_committedEnd) {
        // What the run leaves out may be plaintext read and never transformed.
        WipeBytes(m_target + (m_committedEnd - m_chunkStart),
                  static_cast<std::size_t>(m_memoryOut->size() - m_committedEnd));
        m_memoryOut->setSize(m_committedEnd);
        m_memoryOut->seek(m_committedEnd);
    }
}

}  // namespace larkvault
