#include "io/chunk_pipeline.h"

#include <algorithm>

#include "io/stream_errors.h"

namespace larkvault {

ChunkPipeline::ChunkPipeline(ByteStream& in, std::uint64_t inputBytes, ByteStream& out,
                             std::size_t chunkBytes, bool readAhead, bool writeBehind)
    : m_in(in),
      m_out(out),
      m_inputBytes(inputBytes),
      m_chunkBytes(chunkBytes),
      m_readAhead(readAhead),
      // One buffer being read, one transformed, the others written.
      m_slots(1 + (readAhead ? 1 : 0) + (writeBehind ? kWriteBehindChunks : 0)) {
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
    m_writerWakes.notify_one();
    m_writer.join();
}

std::size_t ChunkPipeline::Next(std::size_t bytes) {
    std::unique_lock lock(m_mutex);
    ++m_taken;
    m_slot = static_cast<int>(m_taken % m_slots);
    if (m_readAhead) {
        // The reader may use the buffer the caller has left; it is woken with the lock
        // free, so that it does not wake only to wait for the lock.
        const bool wakeReader = ReaderMayGoOn();
        lock.unlock();
        if (wakeReader) {
            m_readerWakes.notify_one();
        }
        lock.lock();
        m_callerWakes.wait(lock, [this] { return m_readChunks > m_taken || m_readEnded || m_writeFailure; });
    }
    // The buffer's earlier write is done: the reader waited for it before filling the
    // buffer, but a chunk past the input's end is one it never fills.
    m_callerWakes.wait(lock, [this] { return Written(m_taken - m_slots); });
    // The input is not read for a run whose output has failed already.
    RethrowWriteFailure();
    if (!m_readAhead) {
        lock.unlock();
        return bytes > 0 ? m_in.read(Buffer(), bytes) : 0;
    }
    if (m_readChunks <= m_taken) {
        return 0;  // the input ended with the chunk before
    }
    if (m_readFailure[m_slot]) {
        std::rethrow_exception(std::exchange(m_readFailure[m_slot], nullptr));
    }
    return m_got[m_slot];
}

void ChunkPipeline::Write(const std::uint8_t* data, std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    if (!m_writer.joinable()) {
        WriteNow(data, bytes);
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        m_callerWakes.wait(lock, [this] { return m_writesQueued < kMaxWrites; });
        RethrowWriteFailure();
        m_writes[(m_firstWrite + m_writesQueued) % kMaxWrites] = {data, bytes, m_taken};
        ++m_writesQueued;
    }
    m_writerWakes.notify_one();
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

bool ChunkPipeline::Written(std::int64_t chunk) const {
    return m_writesQueued == 0 || m_writes[m_firstWrite].chunk > chunk;
}

void ChunkPipeline::WaitWritten(std::unique_lock<std::mutex>& lock) {
    m_callerWakes.wait(lock, [this] { return m_writesQueued == 0; });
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
    m_readerWakes.notify_one();
    m_reader.join();
}

// Chunk r goes into the buffer of chunk r - m_slots, which the caller must have left
// and which must be written by now. Once a write has failed, nothing more is read.
bool ChunkPipeline::ReaderMayGoOn() const {
    const std::int64_t r = m_readChunks;
    return m_stopReading ||
           (!m_readEnded && !m_writeFailure && r < m_taken + m_slots && Written(r - m_slots));
}

void ChunkPipeline::ReadAhead() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_readerWakes.wait(lock, [this] { return ReaderMayGoOn(); });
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
        lock.unlock();
        m_callerWakes.notify_one();
        lock.lock();
    }
}

void ChunkPipeline::WriteBehind() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writerWakes.wait(lock, [this] { return m_writesQueued > 0 || m_stopWriting; });
        if (m_writesQueued == 0) {
            return;
        }
        const TWrite next = m_writes[m_firstWrite];
        // After a failure nothing more is written: the writes handed over behind it
        // are dropped, and every later call raises it.
        const bool failed = m_writeFailure != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        if (!failed) {
            try {
                WriteNow(next.data, next.bytes);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) {
            m_writeFailure = failure;
        }
        m_firstWrite = (m_firstWrite + 1) % kMaxWrites;
        --m_writesQueued;
        const bool wakeReader = m_readAhead && ReaderMayGoOn();
        lock.unlock();
        // The caller may wait for this buffer or to hand over a write, the reader for
        // this buffer.
        m_callerWakes.notify_one();
        if (wakeReader) {
            m_readerWakes.notify_one();
        }
        lock.lock();
    }
}

}  // namespace larkvault
