#include "cipher/chunk_pipeline.h"

#include <algorithm>

#include "cipher/cipher_errors.h"

namespace larkvault {

ChunkPipeline::ChunkPipeline(ByteStream& in, std::uint64_t inputBytes, ByteStream& out,
                             std::size_t chunkBytes, bool readAhead, bool writeBehind)
    : m_in(in),
      m_out(out),
      m_inputBytes(inputBytes),
      m_chunkBytes(chunkBytes),
      m_readAhead(readAhead),
      // One buffer being read, one transformed, one written.
      m_slots(1 + (readAhead ? 1 : 0) + (writeBehind ? 1 : 0)) {
    for (int i = 0; i < m_slots; ++i) {
        m_buffers[i] = SecureBuffer<std::uint8_t>(chunkBytes);
    }
    if (readAhead) {
        m_reader = std::thread([this] { ReadAhead(); });
    }
    if (writeBehind) {
        m_writer = std::thread([this] { WriteBehind(); });
    }
}

ChunkPipeline::~ChunkPipeline() {
    StopReading();
    if (!m_writer.joinable()) {
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        WaitWritten(lock);
        m_stopWriting = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

std::size_t ChunkPipeline::Next(std::size_t bytes) {
    std::unique_lock lock(m_mutex);
    ++m_taken;
    m_slot = static_cast<int>(m_taken % m_slots);
    if (!m_readAhead) {
        // Without a reader, the buffer's last write was handed over before the latest
        // one, and a write is handed over only when the one before it is done.
        lock.unlock();
        return bytes > 0 ? m_in.read(Buffer(), bytes) : 0;
    }
    // The reader may use the buffer the caller has left.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_readChunks > m_taken || m_readEnded; });
    if (m_readChunks <= m_taken) {
        return 0;  // the input ended with the chunk before
    }
    if (m_readFailure[m_slot]) {
        std::rethrow_exception(std::exchange(m_readFailure[m_slot], nullptr));
    }
    return m_got[m_slot];
}

void ChunkPipeline::write(const std::uint8_t* data, std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    if (!m_writer.joinable()) {
        WriteNow(data, bytes);
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        WaitWritten(lock);
        RethrowWriteFailure();
        m_pending = data;
        m_pendingBytes = bytes;
        m_pendingChunk = m_taken;
    }
    m_changed.notify_all();
}

void ChunkPipeline::Finish() {
    StopReading();
    if (!m_writer.joinable()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    WaitWritten(lock);
    RethrowWriteFailure();
}

void ChunkPipeline::WriteNow(const std::uint8_t* data, std::size_t bytes) {
    if (m_out.write(data, bytes) != bytes) {
        throw EStreamError("Stream write error");
    }
}

void ChunkPipeline::WaitWritten(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return m_pending == nullptr; });
}

void ChunkPipeline::RethrowWriteFailure() {
    if (m_writeFailure) {
        std::rethrow_exception(m_writeFailure);
    }
}

// The caller moves the input (a Cancel leaves it after the last block reported) once
// the run is over, so no read may be under way then.
void ChunkPipeline::StopReading() {
    if (!m_reader.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopReading = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

void ChunkPipeline::ReadAhead() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Chunk r goes into the buffer of chunk r - m_slots, which the caller has left;
        // it must also be written by now.
        m_changed.wait(lock, [this] {
            const std::int64_t r = m_readChunks;
            const bool bufferFree =
                r < m_taken + m_slots && (m_pending == nullptr || m_pendingChunk > r - m_slots);
            return m_stopReading || (!m_readEnded && bufferFree);
        });
        if (m_stopReading) {
            return;
        }
        const int slot = static_cast<int>(m_readChunks % m_slots);
        const auto bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkBytes, m_inputBytes - m_readOffset));
        lock.unlock();
        std::size_t got = 0;
        std::exception_ptr failure;
        try {
            got = bytes > 0 ? m_in.read(m_buffers[slot].data(), bytes) : 0;
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_got[slot] = got;
        m_readFailure[slot] = failure;
        m_readOffset += got;
        ++m_readChunks;
        m_readEnded = failure || got < bytes || m_readOffset == m_inputBytes;
        m_changed.notify_all();
    }
}

void ChunkPipeline::WriteBehind() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending != nullptr || m_stopWriting; });
        if (m_pending == nullptr) {
            return;
        }
        const std::uint8_t* const data = m_pending;
        const std::size_t bytes = m_pendingBytes;
        lock.unlock();
        std::exception_ptr failure;
        try {
            WriteNow(data, bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // After a failure nothing more is written: every later call raises it.
        if (failure && !m_writeFailure) {
            m_writeFailure = failure;
        }
        m_pending = nullptr;
        m_changed.notify_all();
    }
}

}  // namespace larkvault
