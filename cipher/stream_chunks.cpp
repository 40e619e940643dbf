#include "cipher/stream_chunks.h"

#include <algorithm>
#include <span>

#include "cipher/secure_buffer.h"

namespace larkvault {

StreamChunks::StreamChunks(ByteStream& in, ByteStream& out, std::size_t chunkBytes, std::uint64_t totalBytes)
    : m_in(in), m_out(out) {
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
        return;
    }
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(totalBytes, chunkBytes));
    // Writing behind the transform pays for slow writes when there is a next chunk to
    // work on meanwhile; it needs the output to be another stream than the input,
    // which the run reads.
    const bool behind = out.SlowWrites() && totalBytes > chunkBytes && &in != &out;
    m_writer.emplace(out, bytes, behind);
}

StreamChunks::~StreamChunks() {
    DropUncommitted();
}

std::size_t StreamChunks::Next(std::size_t bytes, std::size_t capacity) {
    if (m_memoryOut != nullptr) {
        DropUncommitted();
        m_chunkStart = m_committedEnd;
        m_target = m_memoryOut->AppendInPlace(capacity);
    } else {
        m_target = m_writer->Fresh();
    }
    if (m_memoryIn != nullptr) {
        const std::span<const std::uint8_t> read = m_memoryIn->ReadInPlace(bytes);
        m_source = read.data();
        return read.size();
    }
    m_source = m_target;
    return bytes > 0 ? m_in.read(m_target, bytes) : 0;
}

void StreamChunks::Commit(const std::uint8_t* data, std::size_t bytes) {
    if (m_memoryOut != nullptr) {
        m_committedEnd = m_chunkStart + static_cast<std::uint64_t>(data - m_target) + bytes;
        return;
    }
    m_writer->write(data, bytes);
}

void StreamChunks::Finish() {
    if (m_memoryOut != nullptr) {
        DropUncommitted();
        return;
    }
    m_writer->Finish();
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
