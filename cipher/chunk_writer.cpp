/*
 * Writes a stream run's output chunk by chunk, either at once in the caller or on a second thread.
 * The caller takes a buffer from Fresh, fills it, hands it to write, and calls Finish at the end.
 * With the thread, the two buffers alternate, so one is filled while the other is written, and at
 * most one write is pending at a time; it is shared with the thread through m_pending under
 * m_mutex.
 */
#include "cipher/chunk_writer.h"

#include "cipher/cipher_errors.h"

namespace larkvault {

ChunkWriter::ChunkWriter(ByteStream& out, std::size_t chunkBytes, bool behind) : m_out(out) {
    // Without the thread, one buffer is enough, because each write ends before write returns.
    for (int i = 0; i < (behind ? 2 : 1); ++i) {
        m_buffers[i] = SecureBuffer<std::uint8_t>(chunkBytes);
    }
    if (behind) {
        m_thread = std::thread([this] { Run(); });
    }
}

ChunkWriter::~ChunkWriter() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        WaitIdle(lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::uint8_t* ChunkWriter::Fresh() {
    if (m_thread.joinable()) {
        // The other buffer's last write was handed over before the latest one, and a
        // write is handed over only when the one before it is done.
        m_current = 1 - m_current;
    }
    return m_buffers[m_current].data();
}

void ChunkWriter::write(const std::uint8_t* data, std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    if (!m_thread.joinable()) {
        WriteNow(data, bytes);
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        // Waiting here keeps at most one write pending, which is what lets Fresh hand out the
        // other buffer.
        WaitIdle(lock);
        RethrowFailure();
        m_pending = data;
        m_pendingBytes = bytes;
    }
    m_changed.notify_all();
}

void ChunkWriter::Finish() {
    if (!m_thread.joinable()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    WaitIdle(lock);
    RethrowFailure();
}

void ChunkWriter::WriteNow(const std::uint8_t* data, std::size_t bytes) {
    if (m_out.write(data, bytes) != bytes) {
        throw EStreamError("Stream write error");
    }
}

void ChunkWriter::WaitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return m_pending == nullptr; });
}

void ChunkWriter::RethrowFailure() {
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

void ChunkWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending != nullptr || m_stopping; });
        if (m_pending == nullptr) {
            return;
        }
        const std::uint8_t* const data = m_pending;
        const std::size_t bytes = m_pendingBytes;
        // The lock is released during the write, so the caller can go on transforming. m_pending
        // stays set until the write ends, which keeps write, Finish and the destructor waiting.
        lock.unlock();
        std::exception_ptr failure;
        try {
            WriteNow(data, bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // After a failure nothing more is written: every later call raises it.
        if (failure && !m_failure) {
            m_failure = failure;
        }
        m_pending = nullptr;
        m_changed.notify_all();
    }
}

}  // namespace larkvault
